/*
 * Builds a card from its loaded data: its lists, name index, zip flag, five scripts and its
 * hotspots kept in compare order, and records the card's index in the state variable
 * CurrentCardID. Open runs the load scripts while picture updates are locked. If the load scripts
 * activated no sound or picture list entry, it activates entry 1 of each. It then applies zip
 * mode, unlocks updates and runs the open scripts. Close, also run by the destructor, acts once:
 * it ends the pressed and hovered hotspots, runs the close scripts, and clears water, everglades
 * and movies.
 */
#include "card/card.h"

#include "card/card_open_flags.h"
#include "carddata/card_data.h"
#include "names/name_list.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/make_command.h"
#include "script/script_services.h"
#include "state/state_mgr.h"

namespace game {
namespace {

// Opcodes of the one-command lists RunOne builds; each is followed by its argument count and then
// the arguments.
enum Opcode : std::int16_t {
  kActivatePicture = 39,
  kActivateSounds = 40,
  kActivateMovie = 41,
  kActivateWater = 44,
  kActivateSoundsScaled = 47,
};

// An empty script gives an empty list without calling MakeCommandList; when making fails, the
// error is reported with the card's index and the list made is still returned.
ACommandList MakeScript(const EncodedList& script, std::int16_t cardIndex) {
  if (script.empty()) return ACommandList();
  MadeList made = MakeCommandList(script);
  if (!made.result) ReportError("ACard::ACard", cardIndex, made.result.error().c_str());
  return std::move(made.list);
}

// Equal indexes: the newer hotspot goes before the older.
void InsertSorted(std::vector<std::unique_ptr<AHotspot>>* list, std::unique_ptr<AHotspot> hotspot) {
  // The walk stops at the first hotspot that does not compare greater than the new one, so the
  // list stays ordered from greatest down.
  auto place = list->begin();
  while (place != list->end() && CompareHotspots(place->get(), hotspot.get()) > 0) ++place;
  list->insert(place, std::move(hotspot));
}

}  // namespace

ACard::ACard(ScriptServices& services, std::int16_t index) : services_(services), index_(index) {}

std::unique_ptr<ACard> ACard::Load(ScriptServices& services, std::int16_t cardIndex) {
  // Indexes of zero or below name no card and give null, as does a failed data load.
  if (cardIndex <= 0) return nullptr;
  CardData data;
  if (!LoadCardData(static_cast<std::uint16_t>(cardIndex), &data)) return nullptr;
  std::unique_ptr<ACard> card(new ACard(services, cardIndex));
  card->lists_ = std::move(data.lists);
  card->nameIndex_ = data.card.nameIndex;
  card->zipFlag_ = data.card.zipFlag;
  card->load_ = MakeScript(data.card.Script(kCardLoad), cardIndex);
  card->open_ = MakeScript(data.card.Script(kCardOpen), cardIndex);
  card->close_ = MakeScript(data.card.Script(kCardClose), cardIndex);
  card->idle_ = MakeScript(data.card.Script(kCardIdle), cardIndex);
  card->displayUpdate_ = MakeScript(data.card.Script(kCardDisplayUpdate), cardIndex);
  card->hotspots_.reserve(data.hotspots.size());
  for (const HotspotRecord& record : data.hotspots) InsertSorted(&card->hotspots_, std::make_unique<AHotspot>(record));
  // Set only once the card is built, so a failed load leaves CurrentCardID as it was.
  services.State().Variables().GetValue("CurrentCardID").Set(cardIndex);
  return card;
}

ACard::~ACard() { Close(); }

void ACard::Close() {
  // closed_ lets the scripts and clearing run once, whether Close is called directly or from the
  // destructor.
  if (closed_) return;
  closed_ = true;
  RunCloseScripts();
  services_.Pictures().ClearWater();
  services_.Pictures().ClearEverglades();
  services_.Movies().ReleaseAllMovies();
}

std::int16_t ACard::Open(bool first) {
  // opening_ counts Open calls in progress, nested ones included; the scope undoes its increment
  // on every return, the early one too.
  struct OpeningScope {
    explicit OpeningScope(int& count) : count_(count) { ++count_; }
    ~OpeningScope() { --count_; }
    int& count_;
  } opening(opening_);
  services_.Cursors().CursorClear();
  services_.Pictures().LockUpdate();
  card_open::ClearActivations();
  if (!first) services_.Movies().CaptureAllMovies();
  ACommandParser& parser = services_.Parser();
  parser.Run(load_, false);
  // The card the load scripts went to has opened (and flushed) already.
  if (replaced_) return 0;
  // Sound entry 1 is played at its own volume (-1 means no scale) and picture entry 1 is shown,
  // both synchronously.
  if (!card_open::SoundActivated()) ActivateSlst(1, -1, false);
  if (!card_open::PictureActivated()) ActivatePlst(1, false);
  ApplyZipMode();
  services_.Pictures().UnlockUpdate(true);
  return parser.Run(open_, false);
}

void ACard::RunDisplayScripts() { services_.Parser().Run(displayUpdate_, false); }

void ACard::RunCloseScripts() {
  ACommandList list;
  // Mouse-up and leave scripts go into the same list ahead of the card's close scripts, so they
  // run first.
  if (pressed_ != nullptr) list += pressed_->GetScripts(kHotspotMouseUp);
  if (hovered_ != nullptr) list += hovered_->GetScripts(kHotspotLeave);
  list += close_;
  services_.Parser().Run(list, false);
}

void ACard::RunOne(std::initializer_list<std::int16_t> command, bool async) {
  // The words start with 1; for example ActivatePlst(3) runs {1, 39, 1, 3}.
  std::vector<std::int16_t> words{1};
  words.insert(words.end(), command.begin(), command.end());
  services_.Parser().Run(MakeCommandListFromWords(words), async);
}

void ACard::ActivatePlst(std::int16_t n, bool async) {
  if (ListEntry(lists_.pictures, n) != nullptr) RunOne({kActivatePicture, 1, n}, async);
}

// Returns -1 when there is no entry n, otherwise the entry's own volume scale, whatever scale was
// passed.
std::int16_t ACard::ActivateSlst(std::int16_t n, std::int16_t volumeScale, bool async) {
  const SoundEntry* entry = ListEntry(lists_.sounds, n);
  if (entry == nullptr) return -1;
  if (volumeScale != -1) {
    RunOne({kActivateSoundsScaled, 2, n, volumeScale}, async);
  } else {
    RunOne({kActivateSounds, 1, n}, async);
  }
  return entry->set.volumeScale;
}

void ACard::ActivateMlst(std::int16_t n, bool async) {
  if (ListEntry(lists_.movies, n) != nullptr) RunOne({kActivateMovie, 1, n}, async);
}

bool ACard::UseSoundEntryAsDefault(std::int16_t n) {
  const SoundEntry* entry = ListEntry(lists_.sounds, n);
  if (entry == nullptr) return false;
  // Entry n is copied over entry 1, which Open activates by default; for n of 1 nothing needs
  // copying.
  if (n != 1) lists_.sounds.front() = SoundEntry(*entry);
  return true;
}

void ACard::ActivateFlst(std::int16_t n, bool async) {
  if (ListEntry(lists_.waters, n) != nullptr) RunOne({kActivateWater, 1, n}, async);
}

void ACard::ApplyZipMode() {
  // With zip flag 1, the card's name becomes a zip destination the first time it is not found.
  if (zipFlag_ == 1) {
    const ANameList* cards = services_.Navigation().StackNames(NameListKind::kCards);
    const char* name = cards != nullptr ? cards->Index2Name(nameIndex_) : nullptr;
    if (name != nullptr && !services_.State().FindZipCard(name)) services_.State().AddZipDestination(name, index_);
  }
  const StateValue zip = services_.State().Variables().GetValue("aZip");
  // An unset or zero aZip turns zip off, and then every zip hotspot is disabled.
  const bool zipOn = !zip.IsUnset() && zip.Get() != 0;
  const ANameList* hotspotNames = services_.Navigation().StackNames(NameListKind::kHotspots);
  for (const std::unique_ptr<AHotspot>& hotspot : hotspots_) {
    if (!hotspot->IsZipHotspot()) continue;
    const char* name = hotspotNames != nullptr ? hotspotNames->Index2Name(hotspot->GetNameIndex()) : nullptr;
    // A zip hotspot is enabled only when zip is on and a zip card is recorded under its name.
    if (zipOn && name != nullptr && services_.State().FindZipCard(name)) {
      hotspot->Enable();
    } else {
      hotspot->Disable();
    }
  }
}

}  // namespace game
