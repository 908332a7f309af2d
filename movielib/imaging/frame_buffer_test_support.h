// A stand-in for video memory: the layer's 640 x 480 screen at 16 bits, a
// buffer of exactly its bytes, and an access procedure over it that records
// the queries it is asked (so tests see writes bracketed by queries 3 and 4
// with one cursor flag).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "imaging/display_info.h"
#include "imaging/video_hardware.h"

namespace movielib::imaging::test_support {

struct FrameBuffer {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr std::uint16_t kSentinel = 0xEEEE;

  // The display made to write through it: access kind 1, its row length.
  static void Attach(DisplayInfo& display) {
    display.accessKind = 1;
    display.frameBufferRowBytes = kWidth * 2;
    Clear();
  }
  static void Clear() {
    Pixels().assign(std::size_t{kWidth} * kHeight, kSentinel);
    Queries().clear();
  }
  static std::uint16_t At(int x, int y) { return Pixels()[static_cast<std::size_t>(y) * kWidth + x]; }
  static std::uint8_t ByteAt(std::size_t offset) {
    return reinterpret_cast<const std::uint8_t*>(Pixels().data())[offset];
  }

  static std::vector<std::uint16_t>& Pixels() {
    static std::vector<std::uint16_t> pixels;
    return pixels;
  }
  // (query, argument) of every query but the frame buffer's address.
  static std::vector<std::pair<std::uint32_t, std::uint32_t>>& Queries() {
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> queries;
    return queries;
  }

  static std::intptr_t Access(std::uint32_t query, std::uint32_t argument) {
    switch (query) {
      case kQueryFrameBufferAddress:
        if (argument >= Pixels().size() * 2) return 0;
        return reinterpret_cast<std::intptr_t>(reinterpret_cast<std::uint8_t*>(Pixels().data()) + argument);
      case kQueryRowBytes:
        return kWidth * 2;
      default:
        Queries().emplace_back(query, argument);
        return 0;
    }
  }
};

}  // namespace movielib::imaging::test_support
