// The console's picture words: pictures of b2_data.vlk shown one by one in
// the middle of the view, each with its caption on the console's line.
#include <string>

#include "cluster/cluster.h"
#include "cluster/console.h"
#include "cluster/console_words.h"
#include "cluster/picture_show.h"
#include "contents/archive_sets.h"
#include "display/display.h"
#include "file/file.h"
#include "parser/command_parser.h"
#include "platform/byte_fields.h"
#include "res/read_only_archive.h"

namespace game {
namespace {

constexpr char kPictureArchive[] = "b2_data.vlk";
// Each picture stays up, with its caption on the console's line, for five seconds; then the
// caption is cleared.
constexpr std::int32_t kPictureHoldMs = 5000;
constexpr std::int16_t kPictureSpeed = 2;

}  // namespace

// Does nothing unless a parser, a stack and a display exist and the parser has no commands
// pending, so a picture never cuts into a running script. A missing archive, picture or size
// header also ends it quietly.
void AConsole::ShowPicture(std::int16_t pictureId, const char* caption, bool reenter) {
  ACommandParser* parser = cluster_.GetParser();
  ADisplay* display = cluster_.GetDisplay();
  if (parser == nullptr || parser->GetPendingCount() != 0 || cluster_.GetStack() == nullptr || display == nullptr)
    return;
  // Beside the archives of the open sets.
  const FileSpec spec = FindContentsFile(kPictureArchive);
  if (spec.IsEmpty()) return;
  const ReadOnlyArchive archive(spec);
  if (archive.get() == 0) return;
  const ResRef picture = resFindById(kPictureType, static_cast<std::uint16_t>(pictureId), archive.get());
  if (picture == 0) return;
  // The picture's first four bytes hold its width and then its height, each a big-endian 16-bit
  // value; a short or failed read drops the picture.
  std::uint8_t size[4] = {};
  std::uint32_t length = sizeof size;
  if (resRead(picture, size, &length, 0) != 0 || length != sizeof size) return;
  const int width = platform::LoadBigEndianU16(size);
  const int height = platform::LoadBigEndianU16(size + 2);
  // Centred using only the view's right and bottom edges: for a right edge of 640 and a width of
  // 200, left is (640 - 200) / 2 = 220.
  const int left = (kViewRect.right - width) / 2;
  const int top = (kViewRect.bottom - height) / 2;
  const Rect into{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                  static_cast<std::int16_t>(left + width), static_cast<std::int16_t>(top + height)};
  {
    // The scope puts back the display's transition settings when the block ends. Display scripts
    // are held off only while the picture itself is drawn.
    const TransitionSettingsScope keep(*display);
    display->SetTransitionSpeed(kPictureSpeed);
    display->SetRunDisplayScripts(0);
    ShowPictureInView(*display, picture, into, false);
    display->SetRunDisplayScripts(1);
    if (caption != nullptr) Draw(caption, highlight_);
    Sleep(kPictureHoldMs);
    // Drawing an empty line after the hold clears the caption.
    Draw("", highlight_);
  }
  if (reenter && cluster_.GetStack() != nullptr) ReturnToCurrentCard(cluster_);
}

void AConsole::ShowPictureWord(std::int16_t code) {
  // Index 2 shows picture id kConsoleFirstPictureId + 2 = 50002, captioned "Picture 3".
  const auto show = [this](std::uint16_t index, bool last) {
    const std::string caption = "Picture " + std::to_string(index + 1);
    ShowPicture(static_cast<std::int16_t>(kConsoleFirstPictureId + index), caption.c_str(), last);
  };
  if (code == kConsoleAllPictures) {
    // Every picture is shown in turn, and only the last asks for the current card to be brought
    // back, so the card does not flash between pictures.
    for (std::uint16_t i = 0; i < kConsolePictureCount; ++i) show(i, i + 1 == kConsolePictureCount);
    return;
  }
  show(static_cast<std::uint16_t>(code - kConsoleFirstPicture), true);
}

}  // namespace game
