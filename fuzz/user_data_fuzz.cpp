// A movie's user data from its file: the input is a 'udta' atom, listed and
// then every item of every type copied, as bytes and as region texts. The
// same bytes are also handed to the routines as a list block of a caller's,
// which they must refuse or read within the block. Only the input's bytes
// may be read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/user_data.h"
#include "core/math/user_data_test_support.h"

namespace {

using namespace movielib::core;

void ReadEveryItem(UserDataList list) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::uint32_t type = FindNextUserDataType(list, 0);
  for (int types = 0; type != 0 && types < 256; ++types) {
    const std::int32_t count = CountUserDataItems(list, type);
    for (std::int32_t index = 0; index <= count + 1 && index < 64; ++index) {
      std::uint32_t size = 0;
      if (CopyUserDataItem(list, block, type, index, &size) == 0 && GlobalSize(block) != size + 8) __builtin_trap();
      for (const std::int32_t region : {0, 2}) {
        std::uint32_t length = 0;
        if (CopyUserDataText(list, block, type, index, region, &length) == 0 && GlobalSize(block) != length) {
          __builtin_trap();
        }
      }
    }
    type = FindNextUserDataType(list, type);
  }
  GlobalFree(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test_support::MovieFileServices services(test_support::Bytes(data, data + size));
  const ScopedUserDataServices scope(services);

  UserDataList list = NewUserDataListFromFile(test_support::MovieFileServices::kRecord, 0,
                                              static_cast<std::uint32_t>(size));
  if (list == nullptr) __builtin_trap();
  ReadEveryItem(list);
  if (DisposeUserDataList(list) != 0) __builtin_trap();

  HGLOBAL callerBlock = GlobalAlloc(GMEM_MOVEABLE, size);
  if (size > 0) std::memcpy(GlobalLock(callerBlock), data, size);
  GlobalUnlock(callerBlock);
  ReadEveryItem(callerBlock);
  GlobalFree(callerBlock);
  return 0;
}
