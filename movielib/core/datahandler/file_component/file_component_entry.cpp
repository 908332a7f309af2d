// CINFILE.CVC: the data handler that reads movie files from the machine's
// files. It declares one "dhlr" component; each instance is a
// FileDataHandler kept as the instance's storage.
#include <atomic>
#include <new>

#include "cincore/data_handler_calls.h"
#include "cinreg/component_declaration.h"
#include "cinreg/instance_storage.h"
#include "cinreg/registry_calls.h"
#include "core_blocks.h"
#include "file_data_handler.h"

namespace file_component {
namespace {

constexpr std::int32_t kVersion = 0x00010000;

std::atomic<CinEntryProc> gRegistry{nullptr};

bool Answers(std::int32_t selector) {
  switch (selector) {
    case kCinOpen:
    case kCinClose:
    case kCinCanDo:
    case kCinVersion:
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

template <typename Args>
Args& Record(void* args) {
  return *static_cast<Args*>(args);
}

std::int32_t OnInstance(FileDataHandler& handler, std::int16_t selector, void* args) {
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
      return FileDataHandler::CanUseDataRef(a.dataRef, &a.capabilities);
    }
    case kDataHandlerGetReadAheadTime:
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

std::int32_t Entry(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
  switch (selector) {
    case kCinOpen:
      return cinreg::KeepInstanceStorage(gRegistry, static_cast<ComponentInstance>(target),
                                         new (std::nothrow) FileDataHandler, kDataHandlerErrNoMemory);
    case kCinClose:
      return cinreg::DeleteInstanceStorage<FileDataHandler>(gRegistry, static_cast<ComponentInstance>(target));
    case kCinCanDo:
      return args != nullptr && Answers(static_cast<const CinCanDoArgs*>(args)->selector) ? 1 : 0;
    case kCinVersion:
      return kVersion;
    default:
      break;
  }
  auto* handler = reinterpret_cast<FileDataHandler*>(target);
  if (handler == nullptr || args == nullptr) return kDataHandlerErrParameter;
  return OnInstance(*handler, selector, args);
}

void ReceiveCoreEntry(CinEntryProc entry) { SetCoreEntry(entry); }
void ReceiveRegistryEntry(CinEntryProc entry) { gRegistry = entry; }

const ComponentDescriptor kComponents[] = {
    {CIN_DATA_HANDLER_TYPE, CIN_FOUR_CC('f', 'i', 'l', 'e'), CIN_FOUR_CC('p', 'm', 'r', 'n'), 0, 0, &Entry, {}},
};

}  // namespace
}  // namespace file_component

CIN_DECLARE_COMPONENTS(file_component::kComponents, &file_component::ReceiveCoreEntry,
                       &file_component::ReceiveRegistryEntry)
