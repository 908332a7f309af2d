// AStack: the stack the player is in, a named archive set whose cards it
// loads one at a time. It keeps the stack's five name lists and card-ID
// remap, owns the current card, turns mouse and key messages into hotspot
// scripts for the parser, and steps the card's hover state on every tick.
// The game's stack classes derive from it for their variables, external
// commands and idle work.
//
// While the parser has lists pending no new mouse, key or idle script
// starts: a card is never replaced by the parser in the middle of one of
// the main thread's steps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "card/card.h"
#include "carddata/card_remap.h"
#include <deque>

#include "entity/entity.h"
#include "gfx/rect.h"
#include "names/name_list.h"
#include "script/script_services.h"

namespace game {

class AStack : public TEntity {
 public:
  enum tError : std::int16_t { kArchiveSetNotOpened = 1 };

  // Opens the archive set of the name (throws tError 1 when it does not
  // open), sets "CurrentStackID" when the stack id is not 0, reads the
  // remap and the name lists. The stack has no card yet.
  AStack(ScriptServices& services, const char* name, std::int16_t stackId = 0);
  // Deletes the card (its close scripts run) and closes the archive set.
  ~AStack() override;

  // Mouse down and double click, mouse up (after a down only), key down,
  // repeat and up, mouse moved: 0. Anything else: 1.
  std::int16_t HandleMessage(TMessage* message) override;

  virtual void InitVariables() {}
  // Replaces the card: 0 leaves the stack without one. The new card's
  // open result, 0 without a card; 1 when the card could not be made.
  virtual std::int16_t LoadCard(std::int16_t cardIndex);
  // Opens the current card again over itself (nothing without a card).
  void RefreshCard();
  // Runs the external command named by its NAME 3 index with its words:
  // here only "xFlies" (the ambient sprites every stack has); the game's
  // stack classes answer their own names before it.
  virtual void ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments);
  // One tick: the debugging overlay while a debugging switch is on, then
  // a click held back while the card's own idle scripts ran, or else the
  // card's hover and idle scripts, posted to the parser.
  virtual void Idle();
  // Draws the debugging overlay at most every 500 ms of the clock (the
  // first call only starts the clock), and only while there is a card.
  void RefreshDebugOverlay();

  void MouseDown(Point point);
  void MouseUp(Point point);
  void MouseMove(Point point);

  ACard* GetCard() const { return card_.get(); }
  bool IsMousePressed() const { return mousePressed_; }
  void ClearMousePressed() { mousePressed_ = false; }
  std::uint8_t GetKey() const { return key_; }
  void ClearKeyChar() { key_ = 0; }
  Point GetMousePoint() const { return mousePoint_; }
  Point GetClickPoint() const { return clickPoint_; }
  const char* GetName() const { return name_.c_str(); }

  // Name to index in NAME 1 ... 5, -1 when absent; index to name, null out
  // of range.
  std::int16_t CardNameIndex(const char* name) const { return Find(NameListKind::kCards, name); }
  std::int16_t HotspotNameIndex(const char* name) const { return Find(NameListKind::kHotspots, name); }
  std::int16_t ExternalNameIndex(const char* name) const { return Find(NameListKind::kExternalCommands, name); }
  std::int16_t VariableNameIndex(const char* name) const { return Find(NameListKind::kVariables, name); }
  std::int16_t StackNameIndex(const char* name) const { return Find(NameListKind::kStacks, name); }
  const char* CardName(std::int16_t index) const { return Names(NameListKind::kCards).Index2Name(index); }
  const char* HotspotName(std::int16_t index) const { return Names(NameListKind::kHotspots).Index2Name(index); }
  const char* ExternalName(std::int16_t index) const {
    return Names(NameListKind::kExternalCommands).Index2Name(index);
  }
  const char* VariableName(std::int16_t index) const { return Names(NameListKind::kVariables).Index2Name(index); }
  const char* StackName(std::int16_t index) const { return Names(NameListKind::kStacks).Index2Name(index); }
  const ANameList& Names(NameListKind kind) const { return names_[static_cast<int>(kind) - 1]; }

  const CardIdRemap& GetIDRemap() const { return remap_; }
  // The first card index holding the global ID, -1 when none (or no remap).
  std::int32_t RemapIDToIndex(std::int32_t globalId) const { return remap_.IdToIndex(globalId); }
  // 0 for an index outside the remap.
  std::int32_t RemapIndexToID(std::int32_t cardIndex) const { return remap_.IndexToId(cardIndex); }

  // Where the idle step stands.
  enum StepState : std::int16_t { kStepIdleScripts = 1, kStepWithinScripts = 2, kStepCardLoaded = 3 };
  StepState GetStepState() const { return stepState_; }

 protected:
  ScriptServices& Services() { return services_; }
  // Posts a list a tick makes (idle scripts, a stack's idle command): a
  // click that comes while it is pending is held, not lost.
  void PostFromTick(const ACommandList& list);

 private:
  std::int16_t Find(NameListKind kind, const char* name) const;
  void ReadRemap();
  // Nothing runs without a card or while lists are pending.
  bool CanStartScripts() const;
  void Post(const ACommandList& list);
  // A click that comes while the lists a tick posted (the card's idle and
  // hover scripts, or a click held before) are pending is the player's:
  // its press and release are held, at most one of each, and posted in
  // order on the next ticks once the parser is free. A new card forgets
  // them: they were aimed at the old one.
  struct HeldInput {
    bool press;
    Point point;
  };
  static constexpr std::size_t kMostHeldInputs = 2;
  bool TickScriptsPending() const;
  void Hold(bool press, Point point);
  bool PostHeldInput();
  // Takes the card away: deleted now, or, while it is still opening (its
  // load scripts went to another card), closed now and deleted once its
  // opening has returned.
  void RetireCard();
  void FreeRetiredCards();

  ScriptServices& services_;
  std::string name_;
  CardIdRemap remap_;
  StepState stepState_ = kStepIdleScripts;
  bool mousePressed_ = false;
  bool tickListPosted_ = false;  // the last list posted came from a tick
  std::deque<HeldInput> heldInput_;
  std::uint8_t key_ = 0;
  Point mouseDownPoint_{0, 0};
  Point mouseUpPoint_{0, 0};
  Point mousePoint_{-1, -1};
  Point clickPoint_{0, 0};
  ANameList names_[5];
  std::unique_ptr<ACard> card_;
  std::vector<std::unique_ptr<ACard>> retired_;  // replaced while opening
  bool overlayClockStarted_ = false;
  std::uint32_t overlayDrawnAt_ = 0;
};

// Engine-wide debugging switches, set from the debug console.
bool GetDebugInfoEnabled();
void SetDebugInfoEnabled(bool on);
bool GetShowHotspots();
void SetShowHotspots(bool on);
bool GetAutoSaveEnabled();
void SetAutoSaveEnabled(bool on);

}  // namespace game
