// The user-data list routines behind their selectors. The lists read their
// items through the movie's data handler and record their errors as the
// calling client's.
#include "client_records.h"
#include "core/math/user_data.h"
#include "core/math/user_data_services.h"
#include "datahandler/data_handler_layer.h"
#include "selector_routines.h"

namespace cincore {
namespace {

namespace core = movielib::core;

// Adapts the core library's user-data services to cincore: reads of item data go to
// cincore::ReadMovieData and errors go to cincore::RecordError, with results returned unchanged.
class CoreUserDataServices final : public core::UserDataServices {
 public:
  bool ReadMovieData(std::uint32_t record, void* destination, std::uint32_t offset, std::uint32_t count) override {
    return cincore::ReadMovieData(record, destination, offset, count);
  }
  std::int16_t RecordError(std::int16_t code) override { return cincore::RecordError(code); }
};

// One instance at namespace scope, so the pointer handed to InstallUserDataServices stays valid
// until RemoveCoreUserDataServices replaces it with nullptr.
CoreUserDataServices gServices;

}  // namespace

void InstallCoreUserDataServices() { core::InstallUserDataServices(&gServices); }
void RemoveCoreUserDataServices() { core::InstallUserDataServices(nullptr); }

// Each routine casts its void* argument block. A null block gives 0 for the count and find
// routines and kCoreErrParameter for the copy routines.
std::int32_t CountUserDataItemsRoutine(void* args) {
  auto* a = static_cast<CinUserDataTypeArgs*>(args);
  return a != nullptr ? core::CountUserDataItems(a->list, a->type) : 0;
}

std::int32_t FindNextUserDataTypeRoutine(void* args) {
  auto* a = static_cast<CinUserDataTypeArgs*>(args);
  // The type code is returned as a signed 32-bit value; callers cast it back to std::uint32_t to
  // compare it with a type such as "LOOP".
  return a != nullptr ? static_cast<std::int32_t>(core::FindNextUserDataType(a->list, a->type)) : 0;
}

std::int32_t CopyUserDataItemRoutine(void* args) {
  auto* a = static_cast<CinCopyUserDataArgs*>(args);
  return a != nullptr ? core::CopyUserDataItem(a->list, a->handle, a->type, a->index, a->size) : kCoreErrParameter;
}

std::int32_t CopyUserDataTextRoutine(void* args) {
  auto* a = static_cast<CinCopyUserDataArgs*>(args);
  return a != nullptr ? core::CopyUserDataText(a->list, a->handle, a->type, a->index, a->regionCode, a->size)
                      : kCoreErrParameter;
}

}  // namespace cincore
