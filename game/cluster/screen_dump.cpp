#include "cluster/screen_dump.h"

#include "card/card.h"
#include "cluster/cluster.h"
#include "display/display.h"
#include "file/file.h"
#include "stack/stack.h"
#include "utilities/bitmap_file.h"
#include "utilities/screen_capture.h"
#include "window/window.h"

namespace game {

std::string DumpScreenToBitmap(ACluster& cluster) {
  AStack* stack = cluster.GetStack();
  ADisplay* display = cluster.GetDisplay();
  if (stack == nullptr || stack->GetCard() == nullptr || display == nullptr || display->GetWindowPage() == nullptr)
    return {};
  const auto capture = CaptureScreenRect(display->GetWindowPage()->GetPort(), *cluster.GetBounds());
  if (capture == nullptr) return {};
  // Named in the program folder itself rather than by changing the
  // process's current folder, which other threads rely on.
  FileSpec folder;
  if (fileGetAppDirectory(&folder) != 0) return {};
  const std::string name = ScreenDumpName(stack->GetName(), stack->GetCard()->GetIndex());
  if (!WriteBitmapFile(FileSpec(folder, name.c_str()), capture->Header(), capture->Pixels())) return {};
  return name;
}

}  // namespace game
