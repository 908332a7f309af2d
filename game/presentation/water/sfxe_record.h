// An SFXE water record (big-endian): a first word, the frame count, the
// frame table's offset, the rectangle the water covers (card coordinates),
// the frames per second; the table holds each frame's script offset. A
// frame script is a run of 16-bit commands: end of row (1), displacement
// run (2: x, n, n source points; the ripple's), copy run (3: destination x,
// source x, source row, length; the wave's), end of frame (4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gfx.h"

namespace game {

inline constexpr std::uint16_t kSfxeEndOfRow = 1;
inline constexpr std::uint16_t kSfxeDisplacementRun = 2;
inline constexpr std::uint16_t kSfxeCopyRun = 3;
inline constexpr std::uint16_t kSfxeEndOfFrame = 4;
inline constexpr std::size_t kSfxeHeaderSize = 18;

struct SfxeDisplacement {
  std::int16_t sx;
  std::int16_t sy;
};

// What one command of a frame script says; the reader stops at the frame's
// end, at a command it does not know, and at the record's end.
struct SfxeCommand {
  std::uint16_t code = kSfxeEndOfFrame;
  // Copy run.
  std::int16_t destinationX = 0;
  std::int16_t sourceX = 0;
  std::int16_t sourceRow = 0;
  std::int16_t length = 0;
  // Displacement run: n points from column x; the points lie at `points`
  // (big-endian pairs) in the record.
  std::int16_t x = 0;
  std::uint16_t count = 0;
  const std::uint8_t* points = nullptr;
  SfxeDisplacement Point(std::size_t k) const;
};

class SfxeRecord {
 public:
  // Checks and keeps a copy of the record. Refused (nullopt, with the
  // reason) when it is shorter than its header, has no frames or no frames
  // per second, or when its frame table or a frame's script starts past
  // its end.
  static std::optional<SfxeRecord> Read(const std::uint8_t* data, std::size_t size, std::string* why);

  std::uint16_t FirstWord() const { return firstWord_; }
  std::uint16_t FrameCount() const { return frameCount_; }
  const Rect& GetRect() const { return rect_; }
  std::uint16_t FramesPerSecond() const { return framesPerSecond_; }
  // Milliseconds between frames: 1000 / frames per second.
  std::uint32_t IntervalMs() const { return 1000u / framesPerSecond_; }

  // Walks a frame's script: each call gives the next command (false at the
  // end of the frame, at an unknown command, or at the record's end).
  class Reader {
   public:
    bool Next(SfxeCommand* command);

   private:
    friend class SfxeRecord;
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t at) : bytes_(&bytes), at_(at) {}
    const std::vector<std::uint8_t>* bytes_;
    std::size_t at_;
  };
  Reader Frame(std::uint16_t frame) const { return Reader(bytes_, frameOffsets_.at(frame)); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> frameOffsets_;
  std::uint16_t firstWord_ = 0;
  std::uint16_t frameCount_ = 0;
  Rect rect_{0, 0, 0, 0};
  std::uint16_t framesPerSecond_ = 0;
};

}  // namespace game
