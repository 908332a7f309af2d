// The outcome of reading a record of the game's data: sound, or what was
// wrong with it, in words a report can carry.
#pragma once

#include <string>
#include <utility>

namespace game {

class ReadResult {
 public:
  static ReadResult Ok() { return ReadResult(); }
  static ReadResult Fail(std::string what) { return ReadResult(std::move(what)); }

  bool ok() const { return error_.empty(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

  // The same failure with the enclosing record named first.
  ReadResult Within(const std::string& record) const { return ok() ? *this : Fail(record + ": " + error_); }

 private:
  ReadResult() = default;
  explicit ReadResult(std::string what) : error_(what.empty() ? "damaged" : std::move(what)) {}

  std::string error_;
};

}  // namespace game
