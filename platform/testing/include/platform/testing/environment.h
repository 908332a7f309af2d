// An environment variable set (or, with no value, cleared) for one scope,
// and put back as it was after: the layer's switches, the display to use.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace platform::test_support {

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A null value clears the variable.
  ScopedEnvironment(const char* name, const char* value)
      : ScopedEnvironment(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt) {}
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace platform::test_support
