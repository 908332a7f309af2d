// Runs command lists: inline on the calling thread, or queued for the
// parser's own cooperative thread "ParserThread", so that a script may
// sleep, play a movie to its end or animate without holding up the message
// loop. While queued lists are pending the engine starts no new mouse, key
// or idle scripts: the pending count is its signal that scripts run.
//
// All callers and the parser thread are cooperative threads of the main
// Windows thread: one runs at a time and control changes hands only inside
// the OS manager's thread calls, so the parser takes no lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "os/os.h"
#include "script/cached_variable.h"
#include "script/command_list.h"

namespace game {

class ScriptServices;

// Called when a list has run (or stopped at an abort), with a result word
// (always 0) and the user data given with the list.
using ParserCompletion = void (*)(std::int16_t* result, std::uintptr_t* userData);

class ACommandParser {
 public:
  static constexpr std::int16_t kOk = 0;
  static constexpr std::int16_t kNoThread = -1;
  static constexpr std::int16_t kNoMemory = -2;
  static constexpr std::int16_t kDroppedAtShutdown = -3;
  static constexpr std::int16_t kCommandThrew = -4;
  static constexpr std::uint32_t kThreadStackSize = 0x8000;
  static constexpr std::uint16_t kThreadPriority = 1;
  // A list looks at the clock, to keep to its slice, after every command
  // that may have taken time and after this many quick ones in a row.
  // Reading the clock costs as much as tens of quick commands, and a
  // run of this many of them takes far less than the clock's millisecond,
  // so it cannot carry the list noticeably past its slice.
  static constexpr int kQuickStepsPerClockRead = 256;

  // The thread is made suspended; it first runs with the first queued list.
  // Without it the parser accepts nothing (pending count -1).
  explicit ACommandParser(ScriptServices& services);
  // Lists still queued are dropped without their completions.
  ~ACommandParser();
  ACommandParser(const ACommandParser&) = delete;
  ACommandParser& operator=(const ACommandParser&) = delete;

  // Runs a shared copy of the list: queued (returns at once) or inline.
  // Returns the status: kOk, kNoThread, kNoMemory, or kCommandThrew after
  // an inline list one of whose commands threw (the rest still ran). A
  // failure of a list that a command runs (a case, a list it builds) is a
  // failure of the list holding that command too.
  std::int16_t Run(const ACommandList& list, bool async, ParserCompletion completion = nullptr,
                   std::uintptr_t userData = 0);
  // Lists queued or running; -1 without a thread.
  std::int16_t GetPendingCount() const { return pending_; }
  // Drops every queued list and stops the running one after its current
  // command. Called by a command on the parser thread it returns at once;
  // from another thread it returns once the running list has stopped and
  // its completion has run, giving the main thread's periodic work its
  // turns meanwhile. Every wait the list can be in gives up while the abort
  // is under way (script_waits.h), so the current command ends however
  // the movies and sounds it waited for stand. Lists posted while an abort
  // waits run after the stopped one.
  void Abort();
  // Sleeps the calling cooperative thread (0 only gives the others a turn);
  // an abort of the running list ends the sleep early.
  void Sleep(std::uint32_t ms);
  // While an abort waits for the running list to stop; every wait of the
  // list gives up then (script/script_waits.h).
  bool IsAborting() const { return abort_; }
  // The parser whose thread is the calling one; null on any other thread.
  static ACommandParser* OfCurrentThread();
  std::int16_t GetStatus() const { return status_; }
  void SetStatus(std::int16_t status) { status_ = status; }

 private:
  struct Entry {
    ParserCompletion completion = nullptr;
    std::uintptr_t userData = 0;
    std::int16_t reserved = 0;
    ACommandList list;
    DecodedRun decoded;  // the list's, decoded when the entry is made
  };

  // One list being executed, on the thread that executes it. Lists nest
  // (a command runs another list inline) and the threads take turns, so
  // each thread has its own innermost list.
  struct Frame {
    OsThread* thread;
    std::int16_t status;
  };

  static void ThreadProc(void* parser);
  // The list's status: the first failure of its commands or of the lists
  // they ran.
  std::int16_t Execute(Entry& entry);
  // Runs the steps up to a kEnd step or an abort; a command that throws
  // fails the frame and the next one runs.
  void RunSteps(DecodedRun run, Frame& frame);
  // The current stack's variable names and the state manager, as the first
  // variable step of a stretch of quick steps asked for them, and the key
  // of the list's variables for them: nothing a quick step does changes the
  // stack, so they hold until a step that is not quick, a command's Run or a
  // look at the clock (which may yield) ends the stretch.
  struct VariableScope {
    std::uint64_t key = StepVariables::kNoKey;  // until asked
    VariableNames where;
  };
  // The variable of a variable step that the list does not keep under the
  // scope's key; null when there is none.
  StateValue* LookUpStepVariable(const DecodedRun& run, const DecodedStep& step, VariableScope& scope);
  // How a stretch ended: time to look at the clock (a step that may have
  // taken time, one that threw, or the last quick step before the clock is
  // due), or the list stops (its end, or an abort after a quick step).
  enum class StretchEnd { kLookAtClock, kStop };
  // Runs steps from next on, up to kQuickStepsPerClockRead quick ones,
  // in one switch; next is left at the step after the last one run.
  StretchEnd RunStretch(const DecodedRun& run, const DecodedStep*& next, Frame& frame);
  // Sets the status; a failure also fails the list whose command asked.
  std::int16_t Finish(std::int16_t status);
  Frame* InnermostFrame(OsThread* thread);

  ScriptServices& services_;
  bool abort_ = false;
  std::int16_t pending_ = -1;
  std::int16_t status_ = kOk;
  OsThread* thread_ = nullptr;
  // Set by an abort while the parser thread sleeps in Sleep, so that the
  // abort finds it awake at once instead of a slice later (and under a
  // clock that stands still, at all); reset with the abort flag.
  OsEvent* abortSignal_ = nullptr;
  std::deque<std::unique_ptr<Entry>> queue_;
  std::vector<Frame*> frames_;
};

}  // namespace game
