// What the movie layer keeps: the layer's own state, the engine movie
// object (MOVI) and the records of the windows that show movies, and the
// helpers every part of the layer shares (the lock, the library calls).
#pragma once

#include <cstdint>

#include "cinbar/controller_calls.h"
#include "cincore/movie_calls.h"
#include "file/file.h"
#include "movie/movie_layer.h"
#include "os/threads/os_threads.h"
#include "win/user.h"

namespace vorlak::movie {

inline constexpr std::uint32_t kMoviTag = 0x4D4F5649;  // "MOVI"

// Kinds of tracks present.
inline constexpr std::uint8_t kTrackMusic = 0x01;
inline constexpr std::uint8_t kTrackMpeg = 0x02;
inline constexpr std::uint8_t kTrackText = 0x04;
inline constexpr std::uint8_t kTrackVideo = 0x08;
inline constexpr std::uint8_t kTrackSound = 0x10;
inline constexpr std::uint8_t kCodecQkBk = 0x80;

struct WindowRecord;

}  // namespace vorlak::movie

struct Movi {
  std::uint32_t tag = 0;
  std::uint16_t options = 0;
  std::uint8_t tracks = 0;
  std::uint8_t codec = 0;
  FileHandle* file = nullptr;
  CinMovie movie = 0;
  std::int16_t naturalWidth = 0;
  std::int16_t naturalHeight = 0;
  std::uint32_t timeScale = 0;
  std::uint32_t duration = 0;
  std::uint32_t durationMs = 0;
  std::uint32_t currentTime = 0;
  std::uint32_t selectionStart = 0;
  std::uint32_t selectionDuration = 0;
  std::int32_t rate = 0x10000;
  std::int16_t volume = 0;
  std::int16_t paletteSync = 0;
  std::uint16_t loop = 0;
  std::uint16_t palindrome = 0;
  CinTrack videoTrack = 0;
  std::int16_t attached = 0;
  std::int16_t visible = 0;
  std::int16_t prerolled = 0;
  HWND window = nullptr;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  MovieCallback callback = nullptr;
  std::uintptr_t userValue = 0;
  ComponentInstance controller = 0;
  std::uint16_t ownActions = 0;
  vorlak::movie::WindowRecord* windowRecord = nullptr;
  Movi* previous = nullptr;
  Movi* next = nullptr;
  std::uint16_t playing = 0;
};

namespace vorlak::movie {

struct WindowRecord {
  WindowRecord* previous = nullptr;
  WindowRecord* next = nullptr;
  HWND window = nullptr;
  WNDPROC savedProcedure = nullptr;
  Movi* firstMovie = nullptr;
};

struct LayerState {
  MovieErr lastError = 0;
  bool initialized = false;
  bool enabled = false;
  bool paletteSync = true;
  bool audioProxy = false;
  OsMutex* lock = nullptr;
  WindowRecord* windows = nullptr;
};

LayerState& Layer();

// Keeps the error as the last one and answers it.
MovieErr Answer(MovieErr error);
// Null, or not tagged "MOVI".
bool IsMovi(const Movi* movie);

// The movie lock for a scope (nothing while the layer is stopped).
class MovieLock {
 public:
  MovieLock();
  ~MovieLock();
  MovieLock(const MovieLock&) = delete;
  MovieLock& operator=(const MovieLock&) = delete;

 private:
  bool held_ = false;
};

// The layer's own drive of the controller for a scope: the action filter
// lets it pass.
class OwnActions {
 public:
  explicit OwnActions(Movi* movie) : movie_(movie) { ++movie_->ownActions; }
  ~OwnActions() { --movie_->ownActions; }
  OwnActions(const OwnActions&) = delete;
  OwnActions& operator=(const OwnActions&) = delete;

 private:
  Movi* movie_;
};

// Library calls (made under the lock by the callers).
std::int32_t Core(std::int16_t selector, void* args);
std::int32_t Controller(std::int16_t selector, void* args);
std::int32_t Action(const Movi* movie, int action, std::uintptr_t parameter);
// A TimeRecord of a value in the movie's time scale.
CinTimeRecord TimeOf(const Movi* movie, std::uint32_t units);

std::uint32_t MsToUnits(const Movi* movie, std::uint32_t ms);
std::uint32_t UnitsToMs(const Movi* movie, std::uint32_t units);

// Moves the controller to the rectangle (movies with a video track only).
void MoveController(Movi* movie, const CinRect& rect);
// Invalidates a rectangle of the movie's window.
void InvalidateArea(const Movi* movie, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom);

// The loop settings (actions 21 and 23) and the selection (actions 29 and
// 30, which the action filter hears) as the MOVI holds them.
void SendLoop(Movi* movie);
void SendSelection(Movi* movie);

// Runs the client's callback with an event.
void NotifyClient(Movi* movie, std::int16_t event);
// The controller's action callback.
std::int32_t ActionFilter(ComponentInstance controller, std::int16_t action, std::uintptr_t parameter,
                          std::uintptr_t userValue);

// The window records.
WindowRecord* FindWindowRecord(HWND window);

// The audio proxy: the library's wave output through the engine's mixer.
bool InstallAudioProxy();
void RemoveAudioProxy();

}  // namespace vorlak::movie
