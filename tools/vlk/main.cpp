// vlk: makes and inspects resource archives through the engine's own
// resource manager.
//
//   vlk create ARCHIVE
//   vlk list ARCHIVE
//   vlk add ARCHIVE TYPE ID FILE [--name N] [--flags purgeable,preload,protected,fixed]
//           [TYPE ID FILE [--name N] [--flags ...]]...
//   vlk extract ARCHIVE TYPE ID|NAME OUT
//   vlk remove ARCHIVE TYPE ID
//   vlk compact ARCHIVE
//
// A command that changes an archive works on a copy beside it and puts the
// copy in its place only once everything succeeded: a failed command leaves
// the archive as it was.
//
// Exit codes: 0 done; 2 bad input (arguments, files, archives, resources);
// 1 the engine failed otherwise (writing, memory).
#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "commands.h"
#include "session/engine_session.h"
#include "res/res.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

struct Command {
  const char* name;
  void (*run)(const vlk::Arguments& args);
};

constexpr Command kCommands[] = {
    {"create", vlk::CreateCommand}, {"list", vlk::ListCommand},     {"add", vlk::AddCommand},
    {"extract", vlk::ExtractCommand}, {"remove", vlk::RemoveCommand}, {"compact", vlk::CompactCommand},
};

// Engine errors that come from what the user gave, not from the machine.
bool IsBadInput(std::uint16_t code) {
  switch (code) {
    case kResErrExists: case kResErrFixed: case kResErrNotFound: case kResErrNotArchive:
    case kResErrProtected: case kResErrReadOnly: case kResErrFull: case kResErrNoId:
    case kFileErrAccessDenied: case kFileErrExists: case kFileErrWrongKind: case kFileErrBadName:
    case kFileErrBadPath: case kFileErrNotFound: case kFileErrPathNotFound: case kFileErrWriteProtected:
      return true;
    default:
      return false;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: vlk create ARCHIVE\n"
               "       vlk list ARCHIVE\n"
               "       vlk add ARCHIVE TYPE ID FILE [--name N] [--flags purgeable,preload,protected,fixed]\n"
               "               [TYPE ID FILE [--name N] [--flags ...]]...\n"
               "       vlk extract ARCHIVE TYPE ID|NAME OUT\n"
               "       vlk remove ARCHIVE TYPE ID\n"
               "       vlk compact ARCHIVE\n");
  return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const Command* command = nullptr;
  for (const Command& candidate : kCommands)
    if (std::strcmp(argv[1], candidate.name) == 0) command = &candidate;
  if (command == nullptr) {
    std::fprintf(stderr, "vlk: unknown command \"%s\"\n", argv[1]);
    return Usage();
  }

  vorlak::EngineSession session;
  if (!session.failure().empty()) {
    std::fprintf(stderr, "vlk: %s\n", session.failure().c_str());
    return kExitFailed;
  }
  try {
    command->run(vlk::Arguments(argv + 2, argv + argc));
    return 0;
  } catch (const vlk::BadInput& bad) {
    std::fprintf(stderr, "vlk: %s\n", bad.message.c_str());
    return kExitBadInput;
  } catch (const vlk::EngineFailure& failure) {
    std::fprintf(stderr, "vlk: %s (error %u)\n", failure.message.c_str(), failure.code);
    return IsBadInput(failure.code) ? kExitBadInput : kExitFailed;
  }
}
