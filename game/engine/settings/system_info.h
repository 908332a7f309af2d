// The hardware and system facts the game controller's start-up checks ask
// for: most read what the engine learnt when it started, the rest ask the
// system at once.
#pragma once

#include <cstdint>
#include <optional>

#include "win/version.h"

namespace game {

// The movie library version the game's movies need: 2.1.
inline constexpr std::uint32_t kMovieLibraryVersionNeeded = 0x00020001;

// Whether a movie library of that version is current enough. Only the high
// word pair counts: a library below 2.1 is refused whatever its low words.
bool IsMovieLibraryVersionCurrent(const VS_FIXEDFILEINFO& version);

// Bits per pixel for a display colour count: 8, 15, 16, 24 or 0.
std::uint16_t DisplayDepthOfColours(std::uint32_t colours);

class SystemInfo {
 public:
  std::uint16_t GetDisplayDepth() const;
  void GetScreenSize(std::int16_t* width, std::int16_t* height) const;
  bool IsSoundSystemCurrent() const { return true; }
  // From the version information of "CINCORE.DLL" (the loaded library's, on
  // this system); false when it has none.
  bool IsMovieLibraryCurrent() const;
  std::uint16_t GetProcessorType() const;
  std::uint16_t GetOSVersion() const;
  bool HasWaveOut() const;
  // At least (megabytes - 1) MB of physical memory.
  bool HasEnoughMemory(std::uint32_t megabytes) const;
  bool HasMMX() const;
  bool IsWindowsNT() const;
  // The default wave device plays through DirectSound.
  bool UsesDirectSound() const;
  // The engine settings' [DirectDraw] fEnable is "true", as first read:
  // later calls keep that answer.
  bool IsDirectDrawEnabled();

 private:
  std::optional<bool> directDraw_;
};

}  // namespace game
