// The object stream: big-endian data of an object-tree resource read field
// by field, with the record of the object being read, which each object's
// ReadFromStream takes its fields from. Every read is bounded by the data:
// reading past the end fails the stream and yields zeros, so a reader
// checks Failed() once after a whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/big_endian.h"

class TEntity;

// Words of an object-tree resource's word table (indexes 0 to 22).
inline constexpr std::size_t kObjectWordCount = 23;

// What the loader knows of the object being read, handed to every object.
struct ObjectRecord {
  TEntity* root = nullptr;
  std::uint16_t words[kObjectWordCount] = {};
  std::int16_t type = 0;
  std::int16_t id = 0;
  std::int16_t parentId = 0;
  std::uint32_t flags = 0;
  std::uint32_t flagMask = 0;
};

class ObjectStream {
 public:
  // The bytes stay the caller's and must outlive the stream.
  explicit ObjectStream(std::span<const std::uint8_t> bytes) : reader_(bytes), size_(bytes.size()) {}

  std::int16_t ReadShort() { return reader_.I16(); }
  std::uint16_t ReadWord() { return reader_.U16(); }
  std::int32_t ReadLong() { return reader_.I32(); }
  std::uint32_t ReadULong() { return reader_.U32(); }
  // A NUL-terminated string padded to an even length. At most length - 1
  // characters and a NUL are kept in the buffer (length 0 means 256, a
  // negative length keeps nothing); the rest of the string is skipped. False, with the stream failed, when the
  // string runs past the data.
  bool ReadString(char* buffer, std::int32_t length);
  // The same string, kept whole.
  std::string ReadString();
  // Zero bytes read into any buffer, null included, succeed unless the
  // stream has failed.
  bool ReadBytes(void* out, std::size_t count) { return count == 0 ? !reader_.Failed() : reader_.Bytes(out, count); }
  bool Seek(std::size_t position) { return reader_.Seek(position); }

  ObjectRecord& GetHeader() { return record_; }
  // 0 for an index outside the word table.
  std::uint16_t GetWord(std::int32_t index) const;

  bool Failed() const { return reader_.Failed(); }
  std::size_t Position() const { return reader_.Position(); }
  std::size_t Remaining() const { return reader_.Remaining(); }
  std::size_t Size() const { return size_; }

 private:
  // The string's length (without its NUL); fails the stream when no NUL
  // lies within the data.
  bool MeasureString(std::size_t* length);

  vorlak::BigEndianReader reader_;
  std::size_t size_;
  ObjectRecord record_;
};

// Byte order reversal of 16- and 32-bit values, for big-endian data read
// as whole words.
constexpr std::uint16_t SwapShort(std::uint16_t value) { return platform::ReverseBytes16(value); }
constexpr std::uint32_t SwapLong(std::uint32_t value) { return platform::ReverseBytes32(value); }
