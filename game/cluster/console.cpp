// The console's line: keys, the blinking cursor, messages, and splitting an
// entered line into its word and arguments.
#include "cluster/console.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cluster/text_overlay.h"
#include "cluster/console_words.h"
#include "messages/message_queue.h"
#include "os/input/key_event.h"
#include "os/os.h"

namespace game {
namespace {

constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kBackspaceKey = 8;
// Ctrl+C, in HandleKey, prints a break and stops in the debugger.
constexpr std::uint8_t kBreakKey = 'C';
constexpr char kSeparators[] = " ,\t";

void EngineSleep(std::uint32_t ms) { osSleep(static_cast<std::int32_t>(ms)); }
// Every console wait goes through this pointer; SetSleep swaps it.
ConsoleSleep gSleep = EngineSleep;

// The decimal number a word starts with (0 for none), held to 32 bits.
std::int32_t DecimalNumber(const std::string& word) {
  // strtoll reads only a leading number: "12ab" gives 12 and "abc" gives 0. A value past 32 bits
  // is clamped, so 5000000000 becomes INT32_MAX.
  const long long value = std::strtoll(word.c_str(), nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

GfxColor ConsoleRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // Red goes in the low byte, green in the next and blue in the third: (50, 255, 100) packs to
  // 0x64FF32.
  GfxColor color;
  color.SetRGB(static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
               static_cast<std::uint32_t>(blue) << 16);
  return color;
}

AConsole::AConsole(ACluster& cluster)
    : cluster_(cluster),
      line_(std::make_unique<ATextOverlay>(cluster, 1, 3)),
      normal_(ConsoleRGB(50, 255, 100)),
      highlight_(ConsoleRGB(255, 255, 0)),
      error_(ConsoleRGB(255, 75, 75)) {}

AConsole::~AConsole() = default;

void AConsole::SetSleep(ConsoleSleep sleep) { gSleep = sleep != nullptr ? sleep : EngineSleep; }

std::int16_t AConsole::HandleKey(const TMessage& message) {
  if (message.virtualKey == kEnterKey) {
    // The 1 tells the cluster to delete the console, so the line is not redrawn.
    RunLine();
    return 1;
  }
  if (message.virtualKey == kBackspaceKey) {
    // Backspace on an empty line does nothing.
    if (length_ > 0) input_[static_cast<std::size_t>(--length_)] = '\0';
  } else if (std::isprint(message.character) != 0 || message.character == ' ') {
    // Characters past 63 are dropped; input_ has 64 slots, so the terminator always fits.
    if (static_cast<std::size_t>(length_) < kConsoleLineMax) {
      input_[static_cast<std::size_t>(length_++)] = static_cast<char>(message.character);
      input_[static_cast<std::size_t>(length_)] = '\0';
    }
  } else if ((message.modifiers & kKeyModCtrl) != 0 && message.virtualKey == kBreakKey) {
    osDebugPrint("User Break\n");
    osDebugger(-1);
  }
  // Each handled key redraws the line without the cursor; BlinkCursor adds it back later.
  DrawInput(false);
  return 0;
}

std::int16_t AConsole::RunCommand(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  // strnlen caps the copy at 63 characters, so longer text is cut and the terminator lands inside
  // input_.
  const std::size_t length = strnlen(text, kConsoleLineMax);
  std::memcpy(input_.data(), text, length);
  input_[length] = '\0';
  length_ = static_cast<std::int16_t>(length);
  RunLine();
  return 1;
}

void AConsole::BlinkCursor() {
  const std::uint32_t now = osGetTime();
  // Unsigned subtraction keeps the interval right when the clock wraps.
  if (now - lastBlink_ <= kConsoleBlinkMs) return;
  DrawInput(!cursorShown_);
  cursorShown_ = !cursorShown_;
  lastBlink_ = now;
}

void AConsole::ShowMessage(const char* text, GfxColor color, std::int32_t ms) {
  if (text != nullptr) {
    Draw(text, color);
    Sleep(ms == -1 ? kConsoleMessageMs : ms);
  }
  // Called with null text, it only clears the line in the colour, without waiting.
  Draw("", color);
}

void AConsole::RunLine() {
  // The line is copied because strtok writes terminators into the text it splits.
  std::string line(input_.data(), static_cast<std::size_t>(length_));
  std::size_t further = 0;
  bool first = true;
  for (char* word = std::strtok(line.data(), kSeparators); word != nullptr; word = std::strtok(nullptr, kSeparators)) {
    if (first) {
      first = false;
      const ConsoleWord* entry = FindConsoleWord(word);
      if (entry == nullptr) {
        ShowMessage("Unknown command", error_, -1);
        ClearArguments();
        return;
      }
      code_ = entry->code;
      required_ = entry->required;
      if (entry->optional > 0) optional_ = entry->optional;
      for (std::size_t i = 0; i < kConsoleArgumentSlots; ++i) kinds_[i] = entry->kinds[i];
      continue;
    }
    StoreArgument(further++, word);
  }
  const auto count = static_cast<std::int32_t>(further);
  // A word needing 1 argument with 2 optional runs with 1 or 3 further words, and not with 2.
  if (count == required_ || (optional_ > 0 && count == required_ + optional_)) {
    Execute();
    ShowMessage(nullptr, normal_, -1);
  } else if (required_ == -1) {
    ShowMessage(nullptr, error_, -1);
  } else {
    ShowMessage("Wrong number of arguments", error_, -1);
  }
  ClearArguments();
}

// Arguments past the slots, and the text beyond a slot's length, are not
// kept: the count of words still decides whether the line runs.
void AConsole::StoreArgument(std::size_t position, const std::string& word) {
  // A fifth or later argument is not stored, though it still counts toward the argument check.
  if (position >= kConsoleArgumentSlots) return;
  // The matched word's kinds decide, per position, whether the word is kept as text or parsed as a
  // number.
  if (kinds_[position] == kText) {
    if (static_cast<std::size_t>(textCount_) < kConsoleArgumentSlots)
      texts_[static_cast<std::size_t>(textCount_++)] = word.substr(0, kConsoleTextMax);
  } else if (static_cast<std::size_t>(numberCount_) < kConsoleArgumentSlots) {
    numbers_[static_cast<std::size_t>(numberCount_++)] = DecimalNumber(word);
  }
}

void AConsole::ClearArguments() {
  for (std::string& text : texts_) text.clear();
}

void AConsole::Draw(const std::string& text, GfxColor color) {
  // Kept so that GetShownText and GetShownColor report the line even when there is no overlay.
  shownText_ = text;
  shownColor_ = color;
  if (line_ != nullptr) line_->DrawTextLine(text.c_str(), color);
}

void AConsole::DrawInput(bool withCursor) {
  std::string text(input_.data(), static_cast<std::size_t>(length_));
  // The cursor is drawn as a trailing underscore.
  if (withCursor) text += '_';
  Draw(text, normal_);
}

void AConsole::Sleep(std::int32_t ms) {
  // A zero or negative wait skips the sleep.
  if (ms > 0) gSleep(static_cast<std::uint32_t>(ms));
}

}  // namespace game
