// DiscMessage: the message the player sees while the game waits for a
// disc. It closes by itself (result 0) a tick after the disc is in a drive,
// or once its time-out has passed; the first six ticks (1.5 s) are given to
// the player to read it before the drives are looked at.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "dialogs/message_dialog.h"

namespace game {

// The timer's decisions, apart from the dialog.
class DiscWait {
 public:
  // timeoutMs 0: no time-out.
  DiscWait(std::uint32_t nowMs, std::uint32_t timeoutMs);
  // One tick: true when the dialog is to end now. discMounted is asked only
  // once the first ticks are over.
  bool Tick(std::uint32_t nowMs, const std::function<bool()>& discMounted);
  bool Found() const { return found_; }

 private:
  static constexpr int kQuietTicks = 6;
  int countdown_ = kQuietTicks;
  bool found_ = false;
  std::optional<std::uint32_t> deadline_;
};

class DiscMessage : public Message {
 public:
  DiscMessage(HWND owner, std::int16_t disc, std::uint32_t timeoutMs);
  void OnTimer() override;

 private:
  std::int16_t disc_;
  DiscWait wait_;
};

}  // namespace game
