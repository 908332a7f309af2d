// CINFILE.CVC: the data handler that reads movie files from the machine's
// files. It declares one "dhlr" component; each instance is a
// FileDataHandler kept as the instance's storage.
#include "cincore/data_handler_calls.h"
#include "cinreg/component_declaration.h"
#include "cinreg/component_entry.h"
#include "core_blocks.h"
#include "file_data_handler.h"

namespace file_component {
namespace {

constexpr std::int32_t kVersion = 0x00010000;

// Lists the 13 selectors OnInstance handles; any other selector is one the component does not
// answer.
bool Answers(std::int32_t selector) {
  switch (selector) {
    case kDataHandlerOpenForRead:
    case kDataHandlerCloseForRead:
    case kDataHandlerSetDataRef:
    case kDataHandlerGetDataRef:
    case kDataHandlerTask:
    case kDataHandlerRead:
    case kDataHandlerCancelReads:
    case kDataHandlerPrepareToPlay:
    case kDataHandlerGetSize:
    case kDataHandlerCanUseDataRef:
    case kDataHandlerGetReadAheadTime:
    case kDataHandlerHintRange:
    case kDataHandlerSetFileHandle:
      return true;
    default:
      return false;
  }
}

// Treats args as the selector's own argument struct; the caller must pass the type that matches
// the selector.
template <typename Args>
Args& Record(void* args) {
  return *static_cast<Args*>(args);
}

std::int32_t OnInstance(FileDataHandler& handler, std::int16_t selector, void* args) {
  // Null args are refused for every selector, even ones that read nothing from them, such as
  // OpenForRead.
  if (args == nullptr) return kDataHandlerErrParameter;
  switch (selector) {
    case kDataHandlerOpenForRead:
      return handler.OpenForRead();
    case kDataHandlerCloseForRead:
      return handler.CloseForRead();
    case kDataHandlerSetDataRef:
      return handler.SetDataRef(Record<CinDataRefArgs>(args).dataRef);
    case kDataHandlerGetDataRef:
      return handler.GetDataRef(&Record<CinDataRefArgs>(args).dataRef);
    case kDataHandlerTask:
      return handler.Task();
    case kDataHandlerRead:
      return handler.Read(Record<CinDataReadArgs>(args));
    case kDataHandlerCancelReads:
      return handler.CancelReads();
    case kDataHandlerPrepareToPlay:
      return handler.PrepareToPlay();
    case kDataHandlerGetSize:
      return handler.GetSize(&Record<CinDataSizeArgs>(args).size);
    case kDataHandlerCanUseDataRef: {
      auto& a = Record<CinCanUseDataRefArgs>(args);
      // Static: the answer depends only on the data reference, not on this instance's state.
      return FileDataHandler::CanUseDataRef(a.dataRef, &a.capabilities);
    }
    case kDataHandlerGetReadAheadTime:
      // Always succeeds, with the same fixed time for every instance.
      Record<CinReadAheadTimeArgs>(args).milliseconds = FileDataHandler::kReadAheadMilliseconds;
      return 0;
    case kDataHandlerHintRange: {
      const auto& a = Record<CinHintRangeArgs>(args);
      return handler.HintRange(a.offset, a.count);
    }
    case kDataHandlerSetFileHandle:
      return handler.SetFileHandle(Record<CinFileHandleArgs>(args).file);
    default:
      return kDataHandlerErrParameter;
  }
}

// The traits cinreg::ComponentEntry reads: the instance type, version, error codes and the two
// dispatch functions.
struct Component {
  using Instance = FileDataHandler;
  static constexpr std::int32_t kVersion = file_component::kVersion;
  static constexpr std::int32_t kErrParameter = kDataHandlerErrParameter;
  static constexpr std::int32_t kErrNoMemory = kDataHandlerErrNoMemory;
  static constexpr auto Answers = &file_component::Answers;
  static constexpr auto Call = &OnInstance;
};
using Entry = cinreg::ComponentEntry<Component>;

// Stores the library's entry for core_blocks, which makes every block call through it.
void ReceiveCoreEntry(CinEntryProc entry) { SetCoreEntry(entry); }

// The single declared component, with subtype 'file', which the tests' FileHandler searches for.
const ComponentDescriptor kComponents[] = {
    {CIN_DATA_HANDLER_TYPE, CIN_FOUR_CC('f', 'i', 'l', 'e'), CIN_FOUR_CC('p', 'm', 'r', 'n'), 0, 0, &Entry::Entry<>, {}},
};

}  // namespace
}  // namespace file_component

// Exports the component table along with the receivers for the library's entry and the registry's
// entry.
CIN_DECLARE_COMPONENTS(file_component::kComponents, &file_component::ReceiveCoreEntry,
                       &file_component::Entry::ReceiveRegistryEntry)
