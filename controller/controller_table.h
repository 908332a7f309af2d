// The process's table of controllers: 64 entries, each a bar's top-level
// window, its bar, the thread that registered it, its state, the palette
// made for its movie and whether that palette is being realized. A state is
// good for a call only while its entry is in the table and its thread runs.
#pragma once

#include <cstdint>
#include <vector>

#include "controller_state.h"

namespace cinbar {

inline constexpr int kTableEntries = 64;

struct TableEntry {
  HWND topLevel = nullptr;
  HWND bar = nullptr;
  DWORD thread = 0;
  ControllerState* state = nullptr;
  HPALETTE palette = nullptr;
  bool realizing = false;
};

// Frees the states of entries whose thread has ended and empties them.
void PurgeEndedThreads();
// Registers the state for the calling thread (its windows refreshed when it
// is there already). False when all 64 entries hold controllers of running
// threads.
bool RegisterController(ControllerState& state);
// Empties the state's entry and releases its palette.
void RemoveController(const ControllerState& state);
// Whether a free entry could be had for one more controller (entries of
// ended threads count as free).
bool HasFreeEntry();
// The state's entry, or null.
TableEntry* EntryOf(const ControllerState* state);
// Whether the state may be called: in the table, of a thread that runs.
bool CheckState(const ControllerState* state);
// Every state in the table (WEP disposes them).
std::vector<ControllerState*> AllStates();
// The first ancestor of the window that is no child window.
HWND TopLevelOf(HWND window);

// Frees a state's memory and what it holds without its windows.
void FreeState(ControllerState* state);

}  // namespace cinbar
