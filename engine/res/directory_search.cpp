/*
 * Binary searches over the directory's sorted tables: types by code, ids by number, names in
 * CompareNames order. The Place functions give where an entry is or would be inserted; the Find
 * functions confirm a match and return the entry or its file index, null or 0 when absent.
 */
#include "res/directory_search.h"

#include <algorithm>

namespace vorlak::res {

std::vector<TypeEntry>::iterator TypePlace(std::vector<TypeEntry>& types, std::uint32_t type) {
  return std::lower_bound(types.begin(), types.end(), type,
                          [](const TypeEntry& entry, std::uint32_t value) { return entry.type < value; });
}

TypeEntry* FindType(std::vector<TypeEntry>& types, std::uint32_t type) {
  const auto it = TypePlace(types, type);
  // lower_bound gives the first entry not below the key, so the key must be checked for equality
  // before the entry counts as found.
  return it != types.end() && it->type == type ? &*it : nullptr;
}

std::vector<IdEntry>::iterator IdPlace(std::vector<IdEntry>& ids, std::uint16_t id) {
  return std::lower_bound(ids.begin(), ids.end(), id,
                          [](const IdEntry& entry, std::uint16_t value) { return entry.id < value; });
}

std::vector<NameEntry>::iterator NamePlace(std::vector<NameEntry>& names, std::string_view name) {
  return std::lower_bound(names.begin(), names.end(), name, [](const NameEntry& entry, std::string_view value) {
    return CompareNames(entry.name, value) < 0;
  });
}

std::uint16_t FindId(TypeEntry& type, std::uint16_t id) {
  const auto it = IdPlace(type.ids, id);
  // 0 can mean absent because file indices start at 1.
  return it != type.ids.end() && it->id == id ? it->fileIndex : 0;
}

std::uint16_t FindName(TypeEntry& type, std::string_view name) {
  const auto it = NamePlace(type.names, name);
  return it != type.names.end() && CompareNames(it->name, name) == 0 ? it->fileIndex : 0;
}

// Names no longer than kMaxNameLength come back whole.
std::string_view StoredName(std::string_view name) { return name.substr(0, kMaxNameLength); }

}  // namespace vorlak::res
