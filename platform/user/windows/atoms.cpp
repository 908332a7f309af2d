/*
 * Hands out numbers for names, folding case so that names differing only in case share one number.
 * New names get numbers from kFirstAtom upward, one per name, under the table's lock, and
 * RegisterWindowMessageA returns the same number as a message id.
 */
#include "user/windows/atoms.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/lock_order.h"
#include "user/windows/names.h"
#include "win/kernel.h"
#include "win/user.h"

namespace platform::user {
namespace {

struct AtomTable {
  RankedMutex mutex{LockRank::kAtoms};
  std::unordered_map<std::string, ATOM> numbers;
  unsigned next = kFirstAtom;
};

AtomTable& Atoms() {
  // Allocated once and never deleted, so the table stays usable for the rest of the process.
  static AtomTable* table = new AtomTable;
  return *table;
}

}  // namespace

ATOM AddAtom(LPCSTR name) {
  if (name == nullptr || IsIntegerAtom(name) || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AtomTable& table = Atoms();
  std::lock_guard lock(table.mutex);
  // Looks up the case-folded name; an existing name returns its number without using up a new one.
  auto [entry, added] = table.numbers.try_emplace(FoldCase(name), ATOM{0});
  if (added) {
    // 0xC000 through 0xFFFF allows 16384 names; once they are used up, the entry just inserted is
    // erased again, so the name does not stay behind with number 0.
    if (table.next > 0xFFFF) {
      table.numbers.erase(entry);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    entry->second = static_cast<ATOM>(table.next++);
  }
  return entry->second;
}

}  // namespace platform::user

UINT RegisterWindowMessageA(LPCSTR name) { return platform::user::AddAtom(name); }
