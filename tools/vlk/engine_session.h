// The engine managers the tool runs on, started in order and stopped in
// reverse when the session ends.
#pragma once

#include <string>

namespace vlk {

class EngineSession {
 public:
  EngineSession();
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // Empty when every manager started; else which one failed and its code.
  const std::string& failure() const { return failure_; }

 private:
  int started_ = 0;
  std::string failure_;
};

}  // namespace vlk
