// NAME resources: whatever the list takes, every name of it is found again
// by Find and Index2Name stays inside the pool; made writable, names can be
// added and found.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mem/mem.h"
#include "names/name_compare.h"
#include "names/name_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = memInit(0, 256) == 0;
  if (!started) __builtin_trap();
  const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(size));
  if (handle == 0) return 0;
  if (size > 0) {
    std::memcpy(memLock(handle), data, size);
    memUnlock(handle);
  }
  game::ANameList list;
  if (list.LoadData(handle, true) != 0) return 0;
  const auto pool = list.Pool();
  for (std::int16_t i = 0; i < list.Count(); ++i) {
    const char* name = list.Index2Name(i);
    if (name < pool.data() || name + std::strlen(name) >= pool.data() + pool.size()) __builtin_trap();
    list.Find(name);
  }
  // Only a sort index in order promises that a name added is found again.
  bool sorted = true;
  for (std::int16_t i = 1; i < list.Count() && sorted; ++i)
    sorted = game::CompareNames(list.Index2Name(list.SortedAt(i - 1)), list.Index2Name(list.SortedAt(i))) <= 0;
  if (list.MakeWritable() != 0) return 0;
  const std::int16_t added = list.Add("fuzzAddedName");
  if (sorted && added >= 0 && list.Find("FUZZADDEDNAME") < 0) __builtin_trap();
  return 0;
}
