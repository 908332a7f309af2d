/*
 * Keeps the table in force in one atomic pointer. Lookups fall back to a function-local default
 * whose reads fail and whose error record only returns the code it is given.
 */
#include "core/math/user_data_services.h"

#include <atomic>

namespace movielib::core {
namespace {

class DefaultServices final : public UserDataServices {
 public:
  bool ReadMovieData(std::uint32_t, void*, std::uint32_t, std::uint32_t) override { return false; }
  std::int16_t RecordError(std::int16_t code) override { return code; }
};

DefaultServices& Default() {
  static DefaultServices services;
  return services;
}

// Null means no table is installed. The exchange in InstallUserDataServices hands back the earlier
// value, so scopes can nest and restore it.
std::atomic<UserDataServices*> installed{nullptr};

}  // namespace

UserDataServices& CurrentUserDataServices() {
  UserDataServices* services = installed.load(std::memory_order_acquire);
  return services != nullptr ? *services : Default();
}

UserDataServices* InstallUserDataServices(UserDataServices* services) {
  return installed.exchange(services, std::memory_order_acq_rel);
}

}  // namespace movielib::core
