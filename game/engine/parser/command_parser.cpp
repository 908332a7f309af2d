#include "parser/command_parser.h"

#include <algorithm>
#include <new>

#include "script/command.h"
#include "script/quick_opcodes.h"
#include "script/script_services.h"

namespace game {
namespace {

// How long a list may hold the processor before it gives the other
// threads a turn (between two commands).
constexpr std::uint32_t kSliceMs = 20;
constexpr int kQuickCommandsPerClockRead = 32;

bool IsPast(std::uint32_t now, std::uint32_t deadline) { return static_cast<std::int32_t>(now - deadline) > 0; }

}  // namespace

ACommandParser::ACommandParser(ScriptServices& services) : services_(services) {
  thread_ = osCreateThread(&ThreadProc, this, kThreadStackSize, kThreadPriority);
  if (thread_ == nullptr) {
    status_ = static_cast<std::int16_t>(osGetThreadError());
    return;
  }
  osSetObjectName(thread_, "ParserThread");
  pending_ = 0;
}

ACommandParser::~ACommandParser() {
  while (!queue_.empty()) {
    queue_.pop_front();
    status_ = kDroppedAtShutdown;
  }
  if (thread_ != nullptr && osDeleteObject(thread_) != 0) status_ = static_cast<std::int16_t>(osGetThreadError());
}

std::int16_t ACommandParser::Run(const ACommandList& list, bool async, ParserCompletion completion,
                                 std::uintptr_t userData) {
  if (pending_ == -1) return Finish(kNoThread);
  if (list.Count() == 0) return Finish(kOk);
  std::unique_ptr<Entry> entry;
  try {
    entry = std::make_unique<Entry>(Entry{completion, userData, 0, list, list.Decoded()});
  } catch (const std::bad_alloc&) {
    return Finish(kNoMemory);
  }
  if (async) {
    queue_.push_back(std::move(entry));
    if (pending_++ == 0) osResumeThread(thread_);
    return Finish(kOk);
  }
  return Finish(Execute(*entry));
}

std::int16_t ACommandParser::Finish(std::int16_t status) {
  status_ = status;
  if (status != kOk) {
    if (Frame* asking = InnermostFrame(osGetCurrentThread()); asking != nullptr && asking->status == kOk)
      asking->status = status;
  }
  return status;
}

ACommandParser::Frame* ACommandParser::InnermostFrame(OsThread* thread) {
  for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame)
    if ((*frame)->thread == thread) return *frame;
  return nullptr;
}

std::int16_t ACommandParser::Execute(Entry& entry) {
  Frame frame{osGetCurrentThread(), kOk};
  frames_.push_back(&frame);
  RunSteps(entry.decoded, frame);
  if (entry.completion != nullptr) {
    std::int16_t result = 0;
    try {
      entry.completion(&result, &entry.userData);
    } catch (...) {
      if (frame.status == kOk) frame.status = kCommandThrew;
    }
  }
  frames_.erase(std::find(frames_.begin(), frames_.end(), &frame));
  return frame.status;
}

void ACommandParser::RunSteps(const DecodedRun run, Frame& frame) {
  std::uint32_t deadline = osGetTime() + kSliceMs;
  int quickSinceClock = 0;
  VariableScope scope;
  for (const DecodedStep* step = run.steps; !abort_; ++step) {
    StepResult result = StepResult::kMayHaveTakenTime;
    try {
      result = RunStep(run, *step, scope);
    } catch (...) {
      if (frame.status == kOk) frame.status = kCommandThrew;
    }
    // Reading the clock costs more than a quick command; a short run of
    // them cannot carry the list noticeably past its slice.
    if (result == StepResult::kQuick && ++quickSinceClock < kQuickCommandsPerClockRead) continue;
    if (result == StepResult::kEndOfList) break;
    quickSinceClock = 0;
    scope.known = false;
    if (const std::uint32_t now = osGetTime(); IsPast(now, deadline)) {
      osSleep(0);
      deadline = osGetTime() + kSliceMs;
    }
  }
}

inline StateValue* ACommandParser::StepVariable(const DecodedRun& run, const DecodedStep& step,
                                                VariableScope& scope) {
  if (!scope.known) {
    scope.where = VariableNames::Of(services_);
    scope.known = true;
  }
  return run.variables[step.variable].Find(scope.where, step.first);
}

inline ACommandParser::StepResult ACommandParser::RunStep(const DecodedRun& run, const DecodedStep& step, VariableScope& scope) {
  switch (step.kind) {
    // Without the variable the command's Run says why.
    case StepKind::kSetVariable:
      if (StateValue* variable = StepVariable(run, step, scope)) {
        variable->Set(step.second);
        return StepResult::kQuick;
      }
      break;
    case StepKind::kAddVariable:
      if (StateValue* variable = StepVariable(run, step, scope)) {
        variable->Add(step.second);
        return StepResult::kQuick;
      }
      break;
    case StepKind::kSubtractVariable:
      if (StateValue* variable = StepVariable(run, step, scope)) {
        variable->Subtract(step.second);
        return StepResult::kQuick;
      }
      break;
    case StepKind::kEnableHotspot:
      quick_opcodes::EnableHotspot(services_, step.first, true);
      return StepResult::kQuick;
    case StepKind::kDisableHotspot:
      quick_opcodes::EnableHotspot(services_, step.first, false);
      return StepResult::kQuick;
    case StepKind::kSetCursor:
      quick_opcodes::SetCursor(services_, step.first);
      return StepResult::kQuick;
    case StepKind::kLockUpdate:
      services_.LockUpdate();
      return StepResult::kQuick;
    case StepKind::kUnlockUpdate:
      return Result(quick_opcodes::UnlockUpdate(services_));
    case StepKind::kNothing:
      return StepResult::kQuick;
    case StepKind::kEnd:
      return StepResult::kEndOfList;
    case StepKind::kCommand:
      break;
  }
  scope.known = false;
  return Result(run.commands[&step - run.steps]->Run(services_));
}

void ACommandParser::ThreadProc(void* self) {
  auto& parser = *static_cast<ACommandParser*>(self);
  for (;;) {
    while (!parser.queue_.empty()) {
      std::unique_ptr<Entry> entry = std::move(parser.queue_.front());
      parser.queue_.pop_front();
      if (const std::int16_t status = parser.Execute(*entry); status != kOk) parser.status_ = status;
      entry.reset();
      --parser.pending_;
      // An abort stops the list that was running when it came; lists
      // posted since then are not part of it and run.
      parser.abort_ = false;
    }
    // Woken by the next queued list. When no other thread could run, the
    // suspension is refused: give way and look again.
    if (osSuspendThread(parser.thread_) != 0) osSleep(0);
  }
}

void ACommandParser::Abort() {
  if (pending_ == -1) {
    status_ = kNoThread;
    return;
  }
  while (!queue_.empty()) {
    queue_.pop_front();
    --pending_;
  }
  if (pending_ <= 0) return;
  abort_ = true;
  if (osGetCurrentThread() == thread_) return;
  const bool onMainThread = osGetCurrentThread() == osGetMainThread();
  while (abort_) {
    // The running list may be waiting for the main thread's poll (a movie
    // or sound open); switching to it alone would never let it finish.
    if (onMainThread) services_.MainThreadTurn();
    osSwitchToThread(thread_);
    if (abort_) osSleep(0);
  }
}

void ACommandParser::Sleep(std::uint32_t ms) {
  if (ms == 0) {
    osSleep(0);
    return;
  }
  const std::uint32_t end = osGetTime() + ms;
  while (!abort_) {
    const auto left = static_cast<std::int32_t>(end - osGetTime());
    if (left <= 0) break;
    osSleep(std::min<std::int32_t>(left, kSliceMs));
  }
}

}  // namespace game
