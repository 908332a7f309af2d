#include "os/text/tstring.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// The block is one allocation: this header, the text, a terminating zero.
// The count is as wide as a pointer, so it cannot wrap however many copies
// exist (each copy occupies memory of its own); a narrow count would wrap
// and free the text while copies still use it.
struct tString::Block {
  std::size_t references;
  std::uint16_t characters;  // equal to bytes: one byte per character
  std::uint16_t bytes;

  char* Text() noexcept { return reinterpret_cast<char*>(this + 1); }
};

tString::Block* tString::Join(const char* first, std::size_t firstBytes, const char* second,
                              std::size_t secondBytes) {
  // Lengths must fit the block's 16-bit fields, with 0xFFFF kept for "measure
  // up to the zero"; whatever would pass the limit is cut off.
  firstBytes = std::min(firstBytes, kMaxBytes);
  secondBytes = std::min(secondBytes, kMaxBytes - firstBytes);
  const std::size_t total = firstBytes + secondBytes;
  if (total == 0) return nullptr;

  void* memory = ::operator new(sizeof(Block) + total + 1);
  const auto length = static_cast<std::uint16_t>(total);
  Block* block = new (memory) Block{1, length, length};
  char* text = block->Text();
  if (firstBytes != 0) std::memcpy(text, first, firstBytes);
  if (secondBytes != 0) std::memcpy(text + firstBytes, second, secondBytes);
  text[total] = '\0';
  return block;
}

tString::tString(const char* text, std::size_t length) {
  if (text == nullptr) return;
  if (length == kToTerminator) length = ::strnlen(text, kMaxBytes);
  block_ = Join(text, length, nullptr, 0);
}

tString::tString(const tString& other) noexcept : block_(other.block_) {
  if (block_ != nullptr) ++block_->references;
}

tString::tString(tString&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

tString& tString::operator=(const tString& other) noexcept {
  // Take the new reference before dropping the old one, so that assigning
  // a string to itself (or to another holder of the same block) never frees.
  Block* const shared = other.block_;
  if (shared != nullptr) ++shared->references;
  Release();
  block_ = shared;
  return *this;
}

tString& tString::operator=(tString&& other) noexcept {
  if (this != &other) {
    Release();
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

tString::~tString() { Release(); }

void tString::Release() noexcept {
  if (block_ != nullptr && --block_->references == 0) {
    block_->~Block();
    ::operator delete(block_);
  }
  block_ = nullptr;
}

const char* tString::GetText() const noexcept { return block_ != nullptr ? block_->Text() : ""; }

std::uint16_t tString::GetLength() const noexcept { return block_ != nullptr ? block_->bytes : 0; }

tString tString::operator+(const tString& other) const {
  return tString(Join(GetText(), GetLength(), other.GetText(), other.GetLength()));
}

bool tString::operator==(const tString& other) const noexcept {
  if (block_ == other.block_) return true;
  return GetLength() == other.GetLength() &&
         std::memcmp(GetText(), other.GetText(), GetLength()) == 0;
}

bool tString::operator==(const char* text) const noexcept {
  if (text == nullptr) return GetLength() == 0;
  return std::strlen(text) == GetLength() && std::memcmp(GetText(), text, GetLength()) == 0;
}
