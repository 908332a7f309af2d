/*
 * Assembles a card from its archive resources: the CARD record, the HSPT records and six lists,
 * each read by its own reader under the card's index. A missing resource is not an error; only a
 * missing CARD or HSPT is reported. The first resource that cannot be loaded or fails its reader
 * stops the read, is reported as damaged and returns a failure naming the resource and the card.
 * Everything is read into a local copy and moved into the caller's data only when all eight parts
 * succeed.
 */
#include "carddata/card_data.h"

#include <functional>
#include <string>

#include "carddata/resource_bytes.h"
#include "report/game_errors.h"
#include "report/game_report.h"
#include "res/res.h"

namespace game {
namespace {

constexpr char kPlace[] = "LoadCardData";

std::string TypeName(ResType type) {
  std::string name;
  // The type holds four characters, high byte first, and is rebuilt here as text for messages such
  // as "BLST 6".
  for (int shift = 24; shift >= 0; shift -= 8) name += static_cast<char>(type >> shift);
  return name;
}

// Reads one resource through its reader; a missing one leaves the target
// as it was and answers whether it was there.
ReadResult ReadResource(ResType type, std::uint16_t id, bool* found,
                        const std::function<ReadResult(std::span<const std::uint8_t>)>& read) {
  const std::string where = TypeName(type) + " " + std::to_string(id);
  std::vector<std::uint8_t> bytes;
  std::uint16_t error = 0;
  switch (LoadResourceBytes(type, id, &bytes, &error)) {
    case ResourceLookup::kMissing:
      *found = false;
      // A missing resource succeeds with found false, leaving the reader's target at its default.
      return ReadResult::Ok();
    case ResourceLookup::kFailed:
      return ReadResult::Fail(where + " could not be read (error " + std::to_string(error) + ")");
    case ResourceLookup::kFound:
      break;
  }
  *found = true;
  // A reader's failure gets the type and id added, which is how the damaged-card test finds "BLST
  // 6" in the error.
  return read(bytes).Within(where);
}

}  // namespace

ReadResult LoadCardData(std::uint16_t cardIndex, CardData* data) {
  if (cardIndex == 0) return ReadResult::Fail("card index 0 names no card");
  // Reading into a local keeps a failed card from changing the caller's data: the damaged-card
  // test's index 77 survives.
  CardData read;
  read.cardIndex = cardIndex;
  // Each ReadResource call sets found before it succeeds, so the check below always sees the
  // current part's answer.
  bool found = false;

  struct Part {
    ResType type;
    std::function<ReadResult(std::span<const std::uint8_t>)> read;
    const char* missing;  // reported when absent; null for the lists
  };
  const Part parts[] = {
      {ResTypeFromText("CARD"), [&](auto bytes) { return ReadCardRecord(bytes, &read.card); },
       "no CARD record: the card has no name and no scripts"},
      {ResTypeFromText("HSPT"), [&](auto bytes) { return ReadHotspotRecords(bytes, &read.hotspots); },
       "no HSPT record: the card has no hotspots"},
      {ResTypeFromText("PLST"), [&](auto bytes) { return ReadPictureList(bytes, &read.lists.pictures); }, nullptr},
      {ResTypeFromText("MLST"), [&](auto bytes) { return ReadMovieList(bytes, &read.lists.movies); }, nullptr},
      {ResTypeFromText("SLST"), [&](auto bytes) { return ReadSoundList(bytes, &read.lists.sounds); }, nullptr},
      {ResTypeFromText("BLST"), [&](auto bytes) { return ReadSwitchList(bytes, &read.lists.switches); }, nullptr},
      {ResTypeFromText("FLST"), [&](auto bytes) { return ReadWaterList(bytes, &read.lists.waters); }, nullptr},
      {ResTypeFromText("ALST"), [&](auto bytes) { return ReadAnimList(bytes, &read.lists.anims); }, nullptr},
  };
  for (const Part& part : parts) {
    if (ReadResult result = ReadResource(part.type, cardIndex, &found, part.read); !result) {
      const ReadResult failed = result.Within("card " + std::to_string(cardIndex));
      ReportError(kPlace, kGameErrDamaged, failed.error().c_str());
      return failed;
    }
    // Only CARD and HSPT carry a message; a missing list stays empty without a report.
    if (!found && part.missing != nullptr) {
      const std::string message = "card " + std::to_string(cardIndex) + ": " + part.missing;
      ReportError(kPlace, cardIndex, message.c_str());
    }
  }
  *data = std::move(read);
  return ReadResult::Ok();
}

}  // namespace game
