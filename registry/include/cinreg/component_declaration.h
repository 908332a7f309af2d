// For component files: the identification export built from a table of
// descriptors.
//
//     static const ComponentDescriptor kComponents[] = {
//         {CIN_FOUR_CC('p','l','a','y'), 0, CIN_FOUR_CC('p','m','r','n'), 0, 0, &ControllerEntry, {}},
//     };
//     CIN_DECLARE_COMPONENTS(kComponents, &ReceiveCoreEntry, &ReceiveRegistryEntry)
//
// The record and a copy of the table go into one global block, as the
// registry expects (component_abi.h), so it can check every descriptor
// against the block's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "cinreg/component_abi.h"
#include "win/kernel.h"

namespace cinreg {

// Fills *record and answers "thng"; answers 0 (declaring nothing) when the
// block cannot be had or the table is too long for a record.
inline std::uint32_t IdentifyFromTable(std::span<const ComponentDescriptor> table, CinReceiveEntryProc receiveCore,
                                       CinReceiveEntryProc receiveRegistry, ComponentIdentifyRecord** record) {
  if (record == nullptr || table.size() > UINT16_MAX) return 0;
  const std::size_t bytes = sizeof(ComponentIdentifyRecord) + table.size_bytes();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* head = block != nullptr ? static_cast<ComponentIdentifyRecord*>(GlobalLock(block)) : nullptr;
  if (head == nullptr) {
    if (block != nullptr) GlobalFree(block);
    return 0;
  }
  auto* descriptors = reinterpret_cast<ComponentDescriptor*>(head + 1);
  if (!table.empty()) std::memcpy(descriptors, table.data(), table.size_bytes());
  head->version = CIN_IDENTIFY_VERSION;
  head->count = static_cast<std::uint16_t>(table.size());
  head->descriptors = descriptors;
  head->receiveCoreEntry = receiveCore;
  head->receiveRegistryEntry = receiveRegistry;
  *record = head;
  return CIN_IDENTIFY_ANSWER;
}

}  // namespace cinreg

#define CIN_DECLARE_COMPONENTS(table, receiveCore, receiveRegistry)                                               \
  extern "C" CIN_EXPORT std::uint32_t THNGIDENTIFY2(ComponentIdentifyRecord** record) {                           \
    return ::cinreg::IdentifyFromTable(std::span<const ComponentDescriptor>(table), receiveCore, receiveRegistry, \
                                       record);                                                                   \
  }
