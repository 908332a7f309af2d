/*
 * Builds a card's own resource names ("<index>_<name>", with "_1" appended for sounds) and uses
 * them to find sound ids, play filmstrip bitmaps and start the book page turn. Every name function
 * ends in Format, which refuses a zero card index and any name that does not fit its buffer. The
 * variants without an index take it from the current stack's current card, so they all fail while
 * no stack or card is loaded. The string forms, FindCardSound, AnimateBitmapFrames and
 * PlayPageTurnSound are built on those variants.
 */
#include "stack_utilities.h"

#include <cstdio>

#include "cluster/cluster.h"
#include "display/display.h"
#include "report/game_report.h"
#include "res/res.h"
#include "script/script_services.h"
#include "sound/sound_manager.h"
#include "stack/stack.h"
#include "utilities/blocking_media.h"
#include "utilities/random_range.h"

namespace game {
namespace {

constexpr std::size_t kStringBuffer = 128;

// 0 stands for no current card: a missing cluster, stack or card all give 0, and Format reports
// that case.
std::int16_t CurrentCardIndex() {
  const ACluster* cluster = ACluster::Get();
  const AStack* stack = cluster != nullptr ? cluster->GetStack() : nullptr;
  return stack != nullptr && stack->GetCard() != nullptr ? stack->GetCard()->GetIndex() : 0;
}

// Example: card 7, name "aPage1", suffix "_1" gives "7_aPage1_1". A negative index is printed as
// its unsigned 16-bit value, so -1 becomes 65535.
char* Format(std::int16_t cardIndex, const char* name, const char* suffix, char* buffer, std::size_t size) {
  if (name == nullptr || buffer == nullptr || size == 0) return nullptr;
  if (cardIndex == 0) {
    ReportError(name, 0, "a card's resource is named without a current card");
    return nullptr;
  }
  // The index as the 16-bit number it is, written unsigned.
  const int written = std::snprintf(buffer, size, "%u_%s%s",
                                    static_cast<unsigned>(static_cast<std::uint16_t>(cardIndex)), name, suffix);
  // snprintf returns the length it wanted to write, so a result equal to size means the terminator
  // did not fit. Both that case and an encoding error empty the buffer, so no cut name is ever
  // returned.
  if (written < 0 || static_cast<std::size_t>(written) >= size) {
    ReportError(name, written, "the card's resource name is too long");
    buffer[0] = '\0';
    return nullptr;
  }
  return buffer;
}

}  // namespace

char* CardResourceNameFor(std::int16_t cardIndex, const char* name, char* buffer, std::size_t size) {
  return Format(cardIndex, name, "", buffer, size);
}

char* CardSoundNameFor(std::int16_t cardIndex, const char* name, char* buffer, std::size_t size) {
  return Format(cardIndex, name, "_1", buffer, size);
}

char* CardResourceName(const char* name, char* buffer, std::size_t size) {
  return CardResourceNameFor(CurrentCardIndex(), name, buffer, size);
}

char* CardSoundName(const char* name, char* buffer, std::size_t size) {
  return CardSoundNameFor(CurrentCardIndex(), name, buffer, size);
}

std::string CardResourceNameString(const char* name) {
  char buffer[kStringBuffer];
  // Built in 128 bytes, twice kCardNameBuffer, so these accept longer names than the callers that
  // pass kCardNameBuffer.
  return CardResourceName(name, buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string CardSoundNameString(const char* name) {
  char buffer[kStringBuffer];
  return CardSoundName(name, buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::int16_t FindCardSound(const char* name) {
  char buffer[kCardNameBuffer];
  // An unbuildable name, a missing resource (ref 0) and a failing info query all give the same -1.
  if (CardSoundName(name, buffer, sizeof buffer) == nullptr) return -1;
  const ResRef ref = resFindByName(ResTypeFromText("tWAV"), buffer, 0);
  if (ref == 0) return -1;
  ResType type = 0;
  std::uint16_t id = 0;
  if (resGetInfo(ref, &type, &id, nullptr) != 0) return -1;
  return static_cast<std::int16_t>(id);
}

void AnimateBitmapFrames(const char* name, std::int16_t w, std::int16_t h, const Rect& dest, std::int16_t first,
                         std::int16_t last, std::int16_t vertical, std::int16_t delay) {
  char buffer[kCardNameBuffer];
  // The lookup runs only when the name could be built; otherwise ref stays 0 and the same "Can't
  // load anim bitmap" report covers it.
  const ResRef ref =
      CardResourceName(name, buffer, sizeof buffer) != nullptr ? resFindByName(ResTypeFromText("tBMP"), buffer, 0) : 0;
  ADisplay* display = ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr;
  if (ref == 0 || display == nullptr) {
    ReportError("VelmUtil's Animate", 0, "Can't load anim bitmap");
    return;
  }
  const Rect frame{0, 0, w, h};
  // A descending range plays backwards. Equal first and last also give -1, and that one frame is
  // still handed to ScrollBitmap.
  const std::int16_t step = last > first ? 1 : -1;
  display->ScrollBitmap(ref, frame, dest, step, first, last, vertical, delay);
}

void PlayPageTurnSound(ScriptServices& services, std::int16_t transition) {
  // The wait comes before any cluster check, so it happens even when nothing is played afterwards.
  WaitForForegroundSound(services);
  // Picks either of the card's two page sounds with equal odds.
  const char* name = RandomRange(0, 1) == 0 ? "aPage1" : "aPage2";
  ACluster* cluster = ACluster::Get();
  if (cluster == nullptr) return;
  char buffer[kCardNameBuffer];
  if (ASoundManager* sounds = cluster->GetSounds().GetManager();
      sounds != nullptr && CardSoundName(name, buffer, sizeof buffer) != nullptr)
    sounds->PlayForegroundNamed(buffer, 51, 1);
  // The transition is queued whether or not the sound could be started.
  if (ADisplay* display = cluster->GetDisplay()) display->QueueEffect(transition, kViewRect);
}

}  // namespace game
