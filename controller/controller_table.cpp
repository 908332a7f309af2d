/*
 * Keeps a fixed table of controller states, each tied to the thread that registered it, its bar
 * and that bar's top-level window. Registration first purges entries whose thread has ended, then
 * refreshes the state's own entry or takes the first empty slot. gCount bounds every scan except
 * the free-slot searches and is never lowered. CheckState lets callers accept a state pointer only
 * when the table holds it and the owning thread still runs.
 */
#include "controller_table.h"

#include <array>

#include "movie_palette.h"

namespace cinbar {
namespace {

std::array<TableEntry, kTableEntries> gTable;
int gCount = 0;  // the highest entry number in use, 1-based

// A thread counts as ended when it has no desktop to report.
bool ThreadRuns(DWORD thread) { return GetThreadDesktop(thread) != nullptr; }

}  // namespace

// Climbs parents while the style has WS_CHILD, stopping at a child that has no parent.
HWND TopLevelOf(HWND window) {
  while (window != nullptr && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0) {
    HWND parent = GetParent(window);
    if (parent == nullptr) break;
    window = parent;
  }
  return window;
}

void FreeState(ControllerState* state) {
  if (state == nullptr) return;
  if (state->sliderBuffer != nullptr) DeleteObject(state->sliderBuffer);
  delete state;
}

void PurgeEndedThreads() {
  for (int i = 0; i < gCount; ++i) {
    TableEntry& entry = gTable[static_cast<std::size_t>(i)];
    if (entry.state == nullptr || ThreadRuns(entry.thread)) continue;
    ControllerState* state = entry.state;
    ReleaseEntryPalette(entry);
    entry = TableEntry{};
    // Its windows went with its thread; only the memory is left.
    FreeState(state);
  }
}

// Also counts entries whose thread has ended, which the next registration will purge.
bool HasFreeEntry() {
  for (const TableEntry& entry : gTable) {
    if (entry.state == nullptr || !ThreadRuns(entry.thread)) return true;
  }
  return false;
}

bool RegisterController(ControllerState& state) {
  PurgeEndedThreads();
  const DWORD thread = GetCurrentThreadId();
  // Registering again from the same thread only refreshes the bar and the top-level window.
  for (int i = 0; i < gCount; ++i) {
    TableEntry& entry = gTable[static_cast<std::size_t>(i)];
    if (entry.state == &state && entry.thread == thread) {
      entry.topLevel = TopLevelOf(state.bar);
      entry.bar = state.bar;
      return true;
    }
  }
  for (int i = 0; i < kTableEntries; ++i) {
    TableEntry& entry = gTable[static_cast<std::size_t>(i)];
    if (entry.state != nullptr) continue;
    entry = TableEntry{TopLevelOf(state.bar), state.bar, thread, &state, nullptr, false};
    gCount = std::max(gCount, i + 1);
    return true;
  }
  return false;
}

// Clears every entry that holds the state, though gCount stays as it was.
void RemoveController(const ControllerState& state) {
  for (int i = 0; i < gCount; ++i) {
    TableEntry& entry = gTable[static_cast<std::size_t>(i)];
    if (entry.state != &state) continue;
    ReleaseEntryPalette(entry);
    entry = TableEntry{};
  }
}

TableEntry* EntryOf(const ControllerState* state) {
  if (state == nullptr) return nullptr;
  for (int i = 0; i < gCount; ++i) {
    if (gTable[static_cast<std::size_t>(i)].state == state) return &gTable[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

bool CheckState(const ControllerState* state) {
  const TableEntry* entry = EntryOf(state);
  return entry != nullptr && ThreadRuns(entry->thread);
}

std::vector<ControllerState*> AllStates() {
  std::vector<ControllerState*> states;
  for (int i = 0; i < gCount; ++i) {
    if (gTable[static_cast<std::size_t>(i)].state != nullptr)
      states.push_back(gTable[static_cast<std::size_t>(i)].state);
  }
  return states;
}

}  // namespace cinbar
