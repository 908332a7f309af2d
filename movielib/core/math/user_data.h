// A movie's user data: the list of the items of its 'udta' atom. The list
// records where each item lies in the movie's file; an item's data is read
// through the movie's data-handler record when it is asked for.
#pragma once

#include <cstdint>

#include "win/kernel.h"

namespace movielib::core {

// A movable global block, handed out as its global handle.
using UserDataList = HGLOBAL;

inline constexpr std::uint32_t kUserDataSignature = 0x5544;
inline constexpr std::uint32_t kUserDataSecondSignature = 0x5441;

// The block: this header, then itemCount entries, with room for one more.
struct UserDataListHeader {
  std::uint32_t signature;
  std::uint32_t secondSignature;
  std::uint32_t dataHandlerRecord;
  std::int32_t itemCount;
};
static_assert(sizeof(UserDataListHeader) == 16);

// One item: its atom's size (header included), its type as the four
// characters stand in the file, and the file offset of the atom. Entries are
// sorted by type (taken as a signed number) and then by offset, so the items
// of one type form one run in file order.
struct UserDataEntry {
  std::uint32_t atomSize;
  std::uint32_t atomType;
  std::uint32_t fileOffset;
};
static_assert(sizeof(UserDataEntry) == 12);

// Errors.
inline constexpr std::int16_t kUserDataNotAList = -2154;
inline constexpr std::int16_t kUserDataNoSuchItem = -2026;
inline constexpr std::int16_t kUserDataReadFailed = -2046;
inline constexpr std::int16_t kUserDataBadText = -2010;
inline constexpr std::int16_t kUserDataNoMemory = -108;

// A type as callers name it: the four characters in the order they stand in
// the file ("LOOP" is 'L', 'O', 'O', 'P').
constexpr std::uint32_t UserDataType(const char (&chars)[5]) {
  return static_cast<std::uint8_t>(chars[0]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(chars[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(chars[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(chars[3])) << 24;
}

// Lists the atoms inside the 'udta' atom at atomOffset (atomSize bytes, its
// own 8-byte header included). The walk stops at an atom smaller than its
// header, one that runs past the 'udta' atom, a failed read, or when 8 bytes
// or fewer remain. Returns the list, or null with -108 recorded.
UserDataList NewUserDataListFromFile(std::uint32_t dataHandlerRecord, std::uint32_t atomOffset,
                                     std::uint32_t atomSize);
// Frees the list: 0; -2154 for a block that is no list; null does nothing.
std::int32_t DisposeUserDataList(UserDataList list);

// The API routines. Each records the error it meets: -2154 for a block that
// is no list, -2026 for a missing type or item, and the ones named below.

// The number of items of the type; 0 when there is none.
std::int32_t CountUserDataItems(UserDataList list, std::uint32_t type);
// Type 0: the first item's type; otherwise the type that follows the given
// one's run; 0 at the end, for an absent type or an empty list.
std::uint32_t FindNextUserDataType(UserDataList list, std::uint32_t type);
// Copies the index-th (from 1) item of the type: with a handle, the block
// becomes the item's atom size (zero-filled, movable; -108 when it cannot)
// and receives the item's data (-2046 when it cannot be read); size, when
// given, receives the data size. Returns 0 or the error.
std::int32_t CopyUserDataItem(UserDataList list, HGLOBAL handle, std::uint32_t type, std::int32_t index,
                              std::uint32_t* size);
// Copies the item's text for the region: the item holds entries of a 16-bit
// length, a 16-bit region code (both big-endian) and the text; the first
// entry with the region's code goes into the handle (resized to the text's
// length; -108) and its length into length. -2010 for an entry of length 0
// or one that runs past the item; -2026 when no entry has the code.
std::int32_t CopyUserDataText(UserDataList list, HGLOBAL handle, std::uint32_t type, std::int32_t index,
                              std::int32_t regionCode, std::uint32_t* length);

}  // namespace movielib::core
