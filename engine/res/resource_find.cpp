// Finding resources by type and id or name, their descriptions, and walks
// over an archive's types and ids.
#include <cstring>
#include <functional>

#include "res/directory_search.h"
#include "res/res_state.h"

using namespace vorlak::res;

namespace {

// Searches one archive, or with 0 the current one and those older than it.
ResRef Find(ResArchive archive, const std::function<std::uint16_t(ArchiveMap&)>& lookup) {
  // Builds the archives to search: only the one given, or with 0 the list SearchOrder returns, in
  // that order.
  std::vector<ArchiveMap*> order;
  if (archive != 0) {
    ArchiveMap* map = FindArchive(archive);
    if (map == nullptr) {
      SetError(kResErrBadArchive);
      return 0;
    }
    order.push_back(map);
  } else {
    order = SearchOrder();
  }
  for (ArchiveMap* map : order) {
    // The lookup returns a file index, with 0 meaning absent, so the first archive in the order
    // that holds a match wins. A same-typed, same-id resource in a later archive is then never
    // reached.
    if (const std::uint16_t index = lookup(*map)) {
      SetError(0);
      return ResRefOf(map->handle, index);
    }
  }
  SetError(kResErrNotFound);
  return 0;
}

// Runs a client callback; an exception it raises is caught and reported.
template <typename Call>
ResErr RunCallback(const Call& call, bool& stop) {
  try {
    // Any nonzero return from the callback ends the walk. An exception does too, and the enum
    // functions then return kResErrCallbackRaised through SetError.
    stop = call() != 0;
    return 0;
  } catch (...) {
    stop = true;
    return kResErrCallbackRaised;
  }
}

}  // namespace

ResRef resFindById(ResType type, std::uint16_t id, ResArchive archive) {
  return Find(archive, [&](ArchiveMap& map) -> std::uint16_t {
    TypeEntry* entry = FindType(map.tables.types, type);
    return entry != nullptr ? FindId(*entry, id) : 0;
  });
}

ResRef resFindByName(ResType type, const char* name, ResArchive archive) {
  // A null name is reported as not found instead of being handed to FindName.
  if (name == nullptr) {
    SetError(kResErrNotFound);
    return 0;
  }
  return Find(archive, [&](ArchiveMap& map) -> std::uint16_t {
    TypeEntry* entry = FindType(map.tables.types, type);
    return entry != nullptr ? FindName(*entry, name) : 0;
  });
}

ResErr resGetInfo(ResRef ref, ResType* type, std::uint16_t* id, char* name) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) return SetError(kResErrBadRef);
  // Scans every type's id table for the resolved file index; an index listed in no id table gives
  // kResErrNoId.
  for (const TypeEntry& entry : r.map->tables.types) {
    for (const IdEntry& idEntry : entry.ids) {
      if (idEntry.fileIndex != r.fileIndex) continue;
      if (type != nullptr) *type = entry.type;
      if (id != nullptr) *id = idEntry.id;
      if (name != nullptr) {
        // Cleared first so an unnamed resource reads back as an empty string. The buffer must hold
        // the stored name and its zero byte.
        name[0] = '\0';
        for (const NameEntry& nameEntry : entry.names) {
          if (nameEntry.fileIndex != r.fileIndex) continue;
          const std::string_view stored = StoredName(nameEntry.name);
          std::memcpy(name, stored.data(), stored.size());
          name[stored.size()] = '\0';
        }
      }
      return SetError(0);
    }
  }
  return SetError(kResErrNoId);
}

std::uint8_t resGetFlags(ResRef ref) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) {
    SetError(kResErrBadRef);
    // With a bad ref the caller gets 0xFF and kResErrBadRef from resGetError.
    return 0xFF;
  }
  SetError(0);
  return r.Entry().flags;
}

ResErr resEnumTypes(ResArchive archive, ResEnumTypesProc callback, void* userData) {
  ArchiveMap* map = FindArchive(archive);
  if (map == nullptr) return SetError(kResErrBadArchive);
  // A callback may add resources: the walk runs over a copy.
  std::vector<ResTypeEntry> types;
  // Counts are taken before any callback runs, so types or ids a callback adds are not visited in
  // this walk.
  for (const TypeEntry& type : map->tables.types)
    types.push_back({type.type, static_cast<std::uint16_t>(type.ids.size()),
                     static_cast<std::uint16_t>(type.names.size())});
  for (const ResTypeEntry& type : types) {
    bool stop = false;
    if (const ResErr error = RunCallback([&] { return callback(archive, &type, userData); }, stop))
      return SetError(error);
    if (stop) break;
  }
  return SetError(0);
}

ResErr resEnumIds(ResArchive archive, ResType type, ResEnumIdsProc callback, void* userData) {
  ArchiveMap* map = FindArchive(archive);
  if (map == nullptr) return SetError(kResErrBadArchive);
  TypeEntry* entry = FindType(map->tables.types, type);
  // A type absent from this archive is not found, and no callback is made.
  if (entry == nullptr) return SetError(kResErrNotFound);
  std::vector<ResIdEntry> ids;
  // The ids are copied for the same reason as the types: a callback that adds to this type cannot
  // disturb the loop.
  for (const IdEntry& id : entry->ids) ids.push_back({id.id, id.fileIndex});
  for (const ResIdEntry& id : ids) {
    bool stop = false;
    if (const ResErr error = RunCallback([&] { return callback(archive, &id, userData); }, stop))
      return SetError(error);
    if (stop) break;
  }
  return SetError(0);
}
