// Binary searches of an archive's directory, shared by finding and adding.
#pragma once

#include <string_view>

#include "res/archive_format.h"

namespace vorlak::res {

// The type's entry or, when absent, where it belongs.
std::vector<TypeEntry>::iterator TypePlace(std::vector<TypeEntry>& types, std::uint32_t type);
TypeEntry* FindType(std::vector<TypeEntry>& types, std::uint32_t type);
std::vector<IdEntry>::iterator IdPlace(std::vector<IdEntry>& ids, std::uint16_t id);
std::vector<NameEntry>::iterator NamePlace(std::vector<NameEntry>& names, std::string_view name);
// 0 when absent.
std::uint16_t FindId(TypeEntry& type, std::uint16_t id);
std::uint16_t FindName(TypeEntry& type, std::string_view name);
// Names longer than the archive holds are cut.
std::string_view StoredName(std::string_view name);

}  // namespace vorlak::res
