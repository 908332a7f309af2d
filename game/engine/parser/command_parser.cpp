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

bool IsPast(std::uint32_t now, std::uint32_t deadline) { return static_cast<std::int32_t>(now - deadline) > 0; }

// The parsers that have a thread, for a wait that asks whether the list on
// its thread is being aborted. There is one in the game; tests make more.
std::vector<ACommandParser*>& LiveParsers() {
  static std::vector<ACommandParser*> parsers;
  return parsers;
}

}  // namespace

ACommandParser::ACommandParser(ScriptServices& services) : services_(services) {
  thread_ = osCreateThread(&ThreadProc, this, kThreadStackSize, kThreadPriority);
  if (thread_ == nullptr) {
    status_ = static_cast<std::int16_t>(osGetThreadError());
    return;
  }
  osSetObjectName(thread_, "ParserThread");
  abortSignal_ = osCreateEvent(0);
  pending_ = 0;
  LiveParsers().push_back(this);
}

ACommandParser::~ACommandParser() {
  std::erase(LiveParsers(), this);
  while (!queue_.empty()) {
    queue_.pop_front();
    status_ = kDroppedAtShutdown;
  }
  if (thread_ != nullptr && osDeleteObject(thread_) != 0) status_ = static_cast<std::int16_t>(osGetThreadError());
  if (abortSignal_ != nullptr) osDeleteObject(abortSignal_);
}

ACommandParser* ACommandParser::OfCurrentThread() {
  OsThread* const current = osGetCurrentThread();
  for (ACommandParser* parser : LiveParsers())
    if (parser->thread_ == current) return parser;
  return nullptr;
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
  const DecodedStep* next = run.steps;
  while (!abort_) {
    if (RunStretch(run, next, frame) == StretchEnd::kStop) break;
    if (const std::uint32_t now = osGetTime(); IsPast(now, deadline)) {
      osSleep(0);
      deadline = osGetTime() + kSliceMs;
    }
  }
}

StateValue* ACommandParser::LookUpStepVariable(const DecodedRun& run, const DecodedStep& step, VariableScope& scope) {
  if (scope.key == StepVariables::kNoKey) {
    scope.where = VariableNames::Of(services_);
    scope.key = run.variables->KeyFor(scope.where);
    if (StateValue* kept = StepVariables::Kept(run.variables->Slots(), step.variable, scope.key)) return kept;
  }
  return run.variables->LookUp(step.variable, scope.key, scope.where, step.first);
}

inline ACommandParser::StretchEnd ACommandParser::RunStretch(const DecodedRun& run, const DecodedStep*& next,
                                                             Frame& frame) {
  ScriptServices& services = services_;
  StepVariables::Slot* const slots = run.variables->Slots();
  VariableScope scope;
  const DecodedStep* step = next;
  const auto variable = [&] {
    if (StateValue* kept = StepVariables::Kept(slots, step->variable, scope.key)) return kept;
    return LookUpStepVariable(run, *step, scope);
  };
  // A command's Run may change the stack even when it was quick.
  const auto runCommand = [&] {
    scope.key = StepVariables::kNoKey;
    return run.commands[step - run.steps]->Run(services);
  };
  try {
    for (int quickLeft = kQuickStepsPerClockRead;; ++step) {
      RunCost cost = RunCost::kQuick;
      switch (step->kind) {
        // Without the variable the command's Run says why.
        case StepKind::kSetVariable:
          if (StateValue* found = variable()) {
            found->Set(step->second);
          } else {
            cost = runCommand();
          }
          break;
        case StepKind::kAddVariable:
          if (StateValue* found = variable()) {
            found->Add(step->second);
          } else {
            cost = runCommand();
          }
          break;
        case StepKind::kSubtractVariable:
          if (StateValue* found = variable()) {
            found->Subtract(step->second);
          } else {
            cost = runCommand();
          }
          break;
        case StepKind::kEnableHotspot:
          quick_opcodes::EnableHotspot(services, step->first, true);
          break;
        case StepKind::kDisableHotspot:
          quick_opcodes::EnableHotspot(services, step->first, false);
          break;
        case StepKind::kSetCursor:
          quick_opcodes::SetCursor(services, step->first);
          break;
        case StepKind::kLockUpdate:
          services.Pictures().LockUpdate();
          break;
        case StepKind::kUnlockUpdate:
          cost = quick_opcodes::UnlockUpdate(services);
          break;
        case StepKind::kNothing:
          break;
        case StepKind::kEnd:
          return StretchEnd::kStop;
        case StepKind::kCommand:
          cost = runCommand();
          break;
        default:
          // Steps are only ever made with the kinds above; saying so spares
          // the switch a range check at every step.
          __builtin_unreachable();
      }
      if (cost != RunCost::kQuick || --quickLeft == 0) break;
      if (abort_) return StretchEnd::kStop;
    }
  } catch (...) {
    if (frame.status == kOk) frame.status = kCommandThrew;
  }
  next = step + 1;
  return StretchEnd::kLookAtClock;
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
      if (parser.abortSignal_ != nullptr) osResetEvent(parser.abortSignal_);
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
  if (abortSignal_ != nullptr) osSetEvent(abortSignal_);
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
  const bool onParserThread = abortSignal_ != nullptr && osGetCurrentThread() == thread_;
  while (!abort_) {
    const auto left = static_cast<std::int32_t>(end - osGetTime());
    if (left <= 0) break;
    const std::int32_t slice = std::min<std::int32_t>(left, kSliceMs);
    if (onParserThread) {
      osWaitForObject(abortSignal_, slice);
    } else {
      osSleep(slice);
    }
  }
}

}  // namespace game
