// tString: the engine's shared, immutable text.
//
// A tString is one pointer to a text block that copies share; a null pointer
// stands for the empty text. A block never changes once built, so sharing is
// safe without copying; only its reference count moves. Blocks are used on
// one Windows thread (the main thread and its cooperative threads), so the
// count is changed without locking.
#pragma once

#include <cstddef>
#include <cstdint>

class tString {
 public:
  // Passed as the length: measure the text up to its terminating zero.
  static constexpr std::size_t kToTerminator = 0xFFFF;
  // Longest text a block holds. Longer input, or a concatenation that would
  // be longer, is cut off after this many bytes.
  static constexpr std::size_t kMaxBytes = 65534;

  tString() noexcept = default;
  // A null text or a length of 0 gives the empty text; otherwise a copy of
  // `length` bytes (or up to the terminating zero), cut to kMaxBytes.
  tString(const char* text, std::size_t length = kToTerminator);
  tString(const tString& other) noexcept;
  tString(tString&& other) noexcept;
  tString& operator=(const tString& other) noexcept;
  tString& operator=(tString&& other) noexcept;
  ~tString();

  // Never null: the empty text gives a shared empty string.
  const char* GetText() const noexcept;
  // Length in bytes, 0 for the empty text.
  std::uint16_t GetLength() const noexcept;

  // This text followed by the other, cut to kMaxBytes. Two empty texts give
  // the empty text.
  tString operator+(const tString& other) const;

  bool operator==(const tString& other) const noexcept;
  bool operator==(const char* text) const noexcept;

 private:
  struct Block;

  explicit tString(Block* block) noexcept : block_(block) {}
  static Block* Join(const char* first, std::size_t firstBytes, const char* second,
                     std::size_t secondBytes);
  void Release() noexcept;

  Block* block_ = nullptr;
};
