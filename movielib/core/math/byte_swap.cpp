/*
 * Implements byte reversal. The single-value forms hand off to the platform's reversal routines,
 * and both array forms run one shared template over the block.
 */
#include "core/math/byte_swap.h"

#include <cstdint>
#include <cstring>

#include "platform/byte_fields.h"

namespace movielib::core {
namespace {

template <typename Word, Word (*Flip)(Word)>
void FlipEach(void* values, std::int32_t count) {
  if (values == nullptr || count <= 0) return;
  auto* bytes = static_cast<std::uint8_t*>(values);
  for (std::int32_t i = 0; i < count; ++i, bytes += sizeof(Word)) {
    Word word;
    // Copying through a local word reads and writes at any alignment, as values at odd atom
    // offsets require.
    std::memcpy(&word, bytes, sizeof word);
    word = Flip(word);
    std::memcpy(bytes, &word, sizeof word);
  }
}

}  // namespace

std::uint16_t Flip16(std::uint16_t value) { return platform::ReverseBytes16(value); }

std::uint32_t Flip32(std::uint32_t value) { return platform::ReverseBytes32(value); }

void Flip16Many(void* values, std::int32_t count) { FlipEach<std::uint16_t, Flip16>(values, count); }

void Flip32Many(void* values, std::int32_t count) { FlipEach<std::uint32_t, Flip32>(values, count); }

}  // namespace movielib::core
