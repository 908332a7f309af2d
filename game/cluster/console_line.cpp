#include "cluster/console_line.h"

namespace game {
namespace {

// Until the text overlay exists the line is only kept, not drawn.
class UndrawnLine final : public ConsoleLine {
 public:
  void DrawTextLine(const char*, GfxColor) override {}
};

}  // namespace

std::unique_ptr<ConsoleLine> MakeConsoleLine(ACluster&) { return std::make_unique<UndrawnLine>(); }

}  // namespace game
