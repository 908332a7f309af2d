// AConsole: the game's hidden one-line command console, drawn as a text
// line under the view. The cluster makes it on Ctrl+Tab once the hidden key
// sequence has unlocked it, hands it every key until the line is entered,
// and deletes it then. Its words move between cards and stacks, read and
// set variables, switch hotspots, toggle the debugging aids, report memory,
// dump the screen and the zip list, and show a help text and pictures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gfx/gfx.h"

struct TMessage;

namespace game {

class ACluster;
class ATextOverlay;

// The console's waits (messages, pictures) go through this; a test puts in
// one that moves its own clock.
using ConsoleSleep = void (*)(std::uint32_t ms);

inline constexpr std::size_t kConsoleLineMax = 63;      // characters in the input line
inline constexpr std::size_t kConsoleArgumentSlots = 4;  // numbers, and texts, a line keeps
inline constexpr std::size_t kConsoleTextMax = 15;      // characters a text argument keeps
inline constexpr std::int32_t kConsoleMessageMs = 1500;
inline constexpr std::uint32_t kConsoleBlinkMs = 250;

GfxColor ConsoleRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

class AConsole {
 public:
  explicit AConsole(ACluster& cluster);
  ~AConsole();
  AConsole(const AConsole&) = delete;
  AConsole& operator=(const AConsole&) = delete;

  // 1 when the line was entered (the console is then done), else 0.
  std::int16_t HandleKey(const TMessage& message);
  // Runs the text as an entered line (cut to the line's length); 0 for an
  // empty text, which runs nothing.
  std::int16_t RunCommand(const char* text);
  // Every tick: the cursor changes every quarter second.
  void BlinkCursor();
  // Draws the text (when given) in the colour and holds it for the time
  // (-1: a second and a half), then leaves an empty line in the colour.
  void ShowMessage(const char* text, GfxColor color, std::int32_t ms);
  // Shows the picture of b2_data.vlk centred in the view for five seconds
  // with the caption on the line; with reenter the current card comes back.
  void ShowPicture(std::int16_t pictureId, const char* caption, bool reenter);

  const char* GetInputLine() const { return input_.data(); }
  // What the line shows now, and in which colour.
  const std::string& GetShownText() const { return shownText_; }
  GfxColor GetShownColor() const { return shownColor_; }

  GfxColor NormalColor() const { return normal_; }
  GfxColor HighlightColor() const { return highlight_; }
  GfxColor ErrorColor() const { return error_; }

  // The waits (by default the engine's sleep; null puts it back).
  static void SetSleep(ConsoleSleep sleep);

 private:
  struct Word;
  enum ArgumentKind : std::int16_t { kNumber = 0, kText = 1 };

  void RunLine();
  void StoreArgument(std::size_t position, const std::string& word);
  void Execute();
  void Draw(const std::string& text, GfxColor color);
  void DrawInput(bool withCursor);
  void Sleep(std::int32_t ms);
  void ClearArguments();

  // The words' effects (console_words.cpp).
  void GoToStack(const char* name, std::int32_t card);
  void ShowVariable(const char* name);
  void SetVariable(const char* name, std::int32_t value);
  void EnableHotspots(std::int32_t id, bool enable);
  void ToggleHotspots();
  void DumpZipList(std::int32_t digit);
  void ShowHelp();
  void ShowPictureWord(std::int16_t code);

  ACluster& cluster_;
  std::unique_ptr<ATextOverlay> line_;  // one line, shown three lines down the strip
  std::array<char, kConsoleLineMax + 1> input_{};
  std::int16_t length_ = 0;
  std::int16_t code_ = -1;
  std::int16_t required_ = -1;
  std::int16_t optional_ = -1;
  std::array<std::int32_t, kConsoleArgumentSlots> numbers_{-1, -1, -1, -1};
  std::array<std::string, kConsoleArgumentSlots> texts_;
  std::array<std::int16_t, kConsoleArgumentSlots> kinds_{};
  std::int16_t numberCount_ = 0;
  std::int16_t textCount_ = 0;
  std::uint32_t lastBlink_ = 0;
  bool cursorShown_ = false;
  GfxColor normal_;
  GfxColor highlight_;
  GfxColor error_;
  std::string shownText_;
  GfxColor shownColor_;
};

}  // namespace game
