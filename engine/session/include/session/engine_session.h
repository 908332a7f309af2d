// The engine's core managers (session/engine_managers.h), started in their
// fixed order and stopped in reverse when the session ends: what a program
// built on the engine runs on.
#pragma once

#include <string>

namespace vorlak {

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

}  // namespace vorlak
