// A world for the controller's tests: the movie library and the registry as
// built (CINCORE and CINREG beside the test program), the file data handler,
// the raw decompressor and CINBAR.CVC in the world's program folder C:\app
// where the registry finds them, a movie our writer made, open in a window
// whose procedure hands its messages to the controller first, as the
// engine's movie code does, and the controller the library opens for it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cinbar/controller_calls.h"
#include "cincore/playback_calls.h"
#include "cinreg/registry_calls.h"
#include "platform/testing/temp_folder.h"
#include "sample_movies.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace cinbar_test {

// The libraries, started for the test's thread.
class Libraries {
 public:
  bool Load();
  void Unload();
  std::int32_t Core(std::int16_t selector, void* args) const { return core_(0, selector, args); }
  std::int32_t Registry(std::uint16_t interfaceCode, std::int16_t selector, void* args) const {
    return registry_(interfaceCode, selector, args);
  }
  HMODULE CoreModule() const { return coreModule_; }

 private:
  HMODULE coreModule_ = nullptr;
  HMODULE registryModule_ = nullptr;
  CinEntryProc core_ = nullptr;
  CinEntryProc registry_ = nullptr;
};

// A movie of `frames` raw 24-bit frames of 32 x 24, 10 a second (time
// scale 600 unless the writer says else).
// With `sound`, a tone of 11,025 8-bit mono samples a second too.
moview::Bytes TestMovie(std::uint32_t frames = 10, std::uint16_t width = 32, std::uint16_t height = 24,
                        bool sound = false);

class ControllerWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the bytes as a movie shown in the window at (left, top).
  CinMovie OpenMovie(const moview::Bytes& file, int left = 0, int top = 0);
  // The library's controller for the movie, attached below it (placement
  // flags 3); 0 when none opens.
  ComponentInstance OpenController(CinMovie movie, const CinRect& rect, std::uint32_t flags = 3);
  void CloseController(ComponentInstance controller);

  std::int32_t Call(std::int16_t selector, void* args) const {
    return libraries_.Registry(kCinMovieController, selector, args);
  }
  std::int32_t Action(int action, std::uintptr_t parameter = 0) const;
  std::int32_t Time() const;
  std::int32_t Duration() const;
  std::int32_t TimeScale() const;
  std::uint32_t StateFlags() const;
  std::int16_t Volume() const;
  // Runs every message waiting on the thread.
  static void Pump();
  // The controller's bar, and its parts by child id (2 grow box, 3 play,
  // 4 slider, 5 step back, 6 step forward, 7 volume).
  HWND Bar() const;
  HWND Part(int id) const;
  // A part's rectangle in the window's client coordinates (empty when hidden).
  RECT PartRect(int id) const;
  // A click (press, then release) at a point of the window's client area.
  void ClickAt(int x, int y);
  void PressAt(int x, int y);
  void MoveTo(int x, int y);
  void ReleaseAt(int x, int y);

  platform::test_hooks::TempFolder folder_;
  Libraries libraries_;
  HWND window_ = nullptr;
  CinMovie movie_ = 0;
  ComponentInstance controller_ = 0;
  std::vector<CinMovie> movies_;
  std::vector<ComponentInstance> controllers_;
  std::string savedPath_;
  bool hadPath_ = false;
};

inline constexpr std::uint32_t kStartMs = 200000;
inline constexpr int kWindowWidth = 240;
inline constexpr int kWindowHeight = 160;

}  // namespace cinbar_test
