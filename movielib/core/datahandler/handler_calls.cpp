/*
 * Wraps each data-handler selector as a function: it fills that selector's argument record with
 * the instance and inputs, passes the record's address to CallRegistry under kCinDataHandler, and
 * returns the registry's result. Getters read their answer back out of the same record and write 0
 * to the output on any non-zero result, so callers never see a half-filled value. Read and
 * ScheduleRead share one selector and record; only refCon, the schedule pointer and the completion
 * tell a scheduled read from a synchronous one. Closing an instance is a registry call rather than
 * a data-handler selector.
 */
#include "datahandler/handler_calls.h"

#include "cinreg/registry_calls.h"
#include "own_binding.h"
#include "registry_requests.h"

namespace cincore::data_handler {
namespace {

// Args goes by address so the callee can write answer fields back into it, which the getters below
// rely on.
template <typename Args>
std::int32_t Call(std::int16_t selector, Args& args) {
  return CallRegistry(kCinDataHandler, selector, &args);
}

std::int32_t CallWithInstanceOnly(std::int16_t selector, ComponentInstance instance) {
  CinInstanceArgs args{instance};
  return Call(selector, args);
}

}  // namespace

std::int32_t OpenForRead(ComponentInstance instance) {
  return CallWithInstanceOnly(kDataHandlerOpenForRead, instance);
}

std::int32_t CloseForRead(ComponentInstance instance) {
  return CallWithInstanceOnly(kDataHandlerCloseForRead, instance);
}

std::int32_t SetDataRef(ComponentInstance instance, BlockHandle dataRef) {
  CinDataRefArgs args{instance, dataRef};
  return Call(kDataHandlerSetDataRef, args);
}

std::int32_t GetDataRef(ComponentInstance instance, BlockHandle* dataRef) {
  // The dataRef field starts at 0 and is read back only when the call answers 0.
  CinDataRefArgs args{instance, 0};
  const std::int32_t result = Call(kDataHandlerGetDataRef, args);
  *dataRef = result == 0 ? args.dataRef : 0;
  return result;
}

std::int32_t SetFileHandle(ComponentInstance instance, void* file) {
  CinFileHandleArgs args{instance, file, 0};
  return Call(kDataHandlerSetFileHandle, args);
}

std::int32_t Task(ComponentInstance instance) { return CallWithInstanceOnly(kDataHandlerTask, instance); }

std::int32_t Read(ComponentInstance instance, void* destination, std::uint32_t offset, std::uint32_t count) {
  // The trailing 0, nullptr, nullptr leave refCon, schedule and completion empty, which is what
  // makes this read synchronous.
  CinDataReadArgs args{instance, destination, offset, count, 0, nullptr, nullptr};
  return Call(kDataHandlerRead, args);
}

std::int32_t ScheduleRead(ComponentInstance instance, void* destination, std::uint32_t offset, std::uint32_t count,
                          const CinScheduleRecord& schedule, CinReadCompletionProc completion, std::uintptr_t refCon) {
  CinDataReadArgs args{instance, destination, offset, count, refCon, &schedule, completion};
  return Call(kDataHandlerRead, args);
}

std::int32_t CancelReads(ComponentInstance instance) {
  CinCancelReadsArgs args{instance, nullptr, 1};
  return Call(kDataHandlerCancelReads, args);
}

std::int32_t PrepareToPlay(ComponentInstance instance) {
  return CallWithInstanceOnly(kDataHandlerPrepareToPlay, instance);
}

std::int32_t GetSize(ComponentInstance instance, std::uint32_t* size) {
  CinDataSizeArgs args{instance, 0};
  const std::int32_t result = Call(kDataHandlerGetSize, args);
  *size = result == 0 ? args.size : 0;
  return result;
}

std::int32_t CanUseDataRef(ComponentInstance instance, BlockHandle dataRef, std::uint32_t* capabilities) {
  CinCanUseDataRefArgs args{instance, dataRef, 0};
  const std::int32_t result = Call(kDataHandlerCanUseDataRef, args);
  *capabilities = result == 0 ? args.capabilities : 0;
  return result;
}

std::int32_t GetReadAheadTime(ComponentInstance instance, std::int32_t* milliseconds) {
  CinReadAheadTimeArgs args{instance, 0};
  const std::int32_t result = Call(kDataHandlerGetReadAheadTime, args);
  *milliseconds = result == 0 ? args.milliseconds : 0;
  return result;
}

std::int32_t HintRange(ComponentInstance instance, std::uint32_t offset, std::uint32_t count) {
  CinHintRangeArgs args{instance, 0, offset, count};
  return Call(kDataHandlerHintRange, args);
}

ComponentId FindNext(ComponentId after, FourCharCode subtype) {
  // Restricts the search to components of CIN_DATA_HANDLER_TYPE, then to the given subtype.
  return FindNextComponentOfType(after, CIN_DATA_HANDLER_TYPE, subtype);
}

ComponentInstance OpenInstance(ComponentId component) { return OpenComponentInstance(component); }

std::int32_t CloseInstance(ComponentInstance instance) {
  CinInstanceArgs args{instance};
  // Sent to kCinRegistry with kCMgrCloseInstance, since closing belongs to the registry, not to
  // the handler.
  return CallRegistry(kCinRegistry, kCMgrCloseInstance, &args);
}

}  // namespace cincore::data_handler
