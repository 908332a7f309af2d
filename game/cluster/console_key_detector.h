// The hidden key sequence that switches the debug console on and off: each
// key typed shifts its seven low bits into a register and folds the
// register into a running value; the sequence is the one that leaves both
// at the pair the detector waits for.
//
// The game's pair is the one the keys "S!}a" leave when typed after an
// Enter (or as the first keys of the session). The register alone names
// those four keys, but the running value it was once paired with cannot
// come out of any sequence that ends in them (its lowest seven bits and the
// seven above them differ by an 'H', not the 'a' the register ends in), so
// the console could never be unlocked: the running value is the one the
// sequence really leaves.
#pragma once

#include <cstdint>

namespace game {

class ConsoleKeyDetector {
 public:
  struct Match {
    std::uint32_t shift;
    std::uint32_t running;
  };
  static constexpr Match kGameMatch{174620385u, 175933422u};

  explicit ConsoleKeyDetector(Match match = kGameMatch) : match_(match) {}

  void Reset() {
    shift_ = 0;
    running_ = 0;
  }
  void Feed(std::uint8_t character) {
    shift_ = shift_ << 7 | (character & 0x7Fu);
    running_ ^= shift_;
  }
  bool Matches() const { return shift_ == match_.shift && running_ == match_.running; }

  std::uint32_t Shift() const { return shift_; }
  std::uint32_t Running() const { return running_; }

 private:
  Match match_;
  std::uint32_t shift_ = 0;
  std::uint32_t running_ = 0;
};

}  // namespace game
