// ACard: the card being shown. The stack makes one from a card index, opens
// it, feeds it mouse points and idle ticks, and deletes it when another card
// comes. For each mouse or idle event the card answers the command list to
// run and keeps the hover state (the hotspot under the pointer, the one
// pressed, and the region that tells when the pointer has left the hovered
// one); the stack posts the list to the parser. Only the card's own open
// and close sequences run lists, inline.
//
// Cards are used from the main thread's cooperative threads only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "card/hotspot.h"
#include "carddata/card_lists.h"
#include "script/command_list.h"

namespace game {

class ScriptServices;

// The cursor shown over the view where no hotspot is.
inline constexpr std::int16_t kNoHotspotCursor = 3000;

class ACard {
 public:
  // Reads the card's record, hotspots and lists from the open archives and
  // sets the variable "CurrentCardID"; null (reported by the reader) when
  // they cannot be read.
  static std::unique_ptr<ACard> Load(ScriptServices& services, std::int16_t cardIndex);
  // Closes the card (Close) unless it was closed already.
  virtual ~ACard();
  ACard(const ACard&) = delete;
  ACard& operator=(const ACard&) = delete;

  // The open sequence: load scripts, the first sound set and picture unless
  // a load script chose its own, zip hotspots, a forced flush of the
  // display, then the open scripts. first is false when the card is opened
  // again over itself. Returns the open scripts' parser status. A card
  // replaced by its own load scripts (a go-to) stops after them: nothing
  // more of its opening runs, and 0 is returned.
  std::int16_t Open(bool first);
  // While Open runs, the card must outlive its replacement.
  bool IsOpening() const { return opening_ != 0; }
  // The stack replaced the card while it was opening.
  void MarkReplaced() { replaced_ = true; }
  void RunDisplayScripts();
  // The pressed hotspot's mouse-up scripts, the hovered one's leave scripts
  // and the card's close scripts, as one list run inline.
  void RunCloseScripts();
  // The close sequence, once: the close scripts, then the card's water and
  // ambient animation cleared and its movies released. A card replaced
  // while it opens closes before the next card opens, and is deleted later.
  void Close();

  // ---- Lists for the stack (each may change the hover state) ----
  ACommandList GetIdleScripts() const { return idle_; }
  ACommandList GetMouseDownScripts(Point point);
  ACommandList GetMouseUpScripts(Point point);
  ACommandList GetEnterLeaveScripts(Point point);
  ACommandList GetPressedScripts() const;
  ACommandList GetWithinScripts(Point point);

  // Over the view only: the hovered hotspot's cursor, or the card's own.
  void UpdateCursor(Point point);
  // The first enabled hotspot in list order holding the point.
  AHotspot* HotspotAtPoint(Point point) const;
  AHotspot* FindHotspotById(std::uint16_t blstId) const;
  // By the hotspot's name in the stack's hotspot names.
  AHotspot* FindHotspotByName(const char* name) const;
  // The region becomes the part of the hotspot's rectangle that no enabled
  // hotspot before it in list order covers; empty for none.
  void BuildHotspotRegion(const AHotspot* hotspot);
  bool PointInHotspotRegion(Point point) const;
  // Enables or disables the first hotspot with the blst id.
  void EnableHotspot(std::uint16_t blstId, bool enable);

  std::int16_t GetIndex() const { return index_; }
  std::int16_t GetNameIndex() const { return nameIndex_; }
  // Highest hotspot index first.
  const std::vector<std::unique_ptr<AHotspot>>& GetHotspotList() const { return hotspots_; }
  AHotspot* GetHoveredHotspot() const { return hovered_; }
  AHotspot* GetPressedHotspot() const { return pressed_; }
  const CardLists& GetLists() const { return lists_; }

  // Entry n of a list, run as its one-command list (inline or posted);
  // nothing when the list has no entry n.
  void ActivatePlst(std::int16_t n, bool async);
  // With a volume scale other than -1 the set plays at that scale. Returns
  // the scale stored in entry n, -1 when there is no entry n.
  std::int16_t ActivateSlst(std::int16_t n, std::int16_t volumeScale, bool async);
  void ActivateMlst(std::int16_t n, bool async);
  // The card's default sound set (its first sound-list entry) becomes a
  // copy of entry n, index and all; false, changing nothing, when the list
  // has no entry n.
  bool UseSoundEntryAsDefault(std::int16_t n);
  void ActivateFlst(std::int16_t n, bool async);
  // A zip destination joins the zip list; zip hotspots are enabled only
  // with zip mode on ("aZip") and a zip destination of their name.
  void ApplyZipMode();

 private:
  ACard(ScriptServices& services, std::int16_t index);
  // Runs a one-command list {opcode, arguments...}.
  void RunOne(std::initializer_list<std::int16_t> command, bool async);

  ScriptServices& services_;
  CardLists lists_;
  std::int16_t index_;
  std::int16_t nameIndex_ = 0;
  std::int16_t zipFlag_ = 0;
  ACommandList load_;
  ACommandList open_;
  ACommandList close_;
  ACommandList idle_;
  ACommandList displayUpdate_;
  std::vector<std::unique_ptr<AHotspot>> hotspots_;
  const AHotspot* regionHotspot_ = nullptr;
  AHotspot* hovered_ = nullptr;
  AHotspot* pressed_ = nullptr;
  int opening_ = 0;  // Open calls running (a load script may refresh the card)
  bool replaced_ = false;
  bool closed_ = false;
};

}  // namespace game
