// Stands in for the game's root object until it exists: the window item
// over the view that owns the game's state, the command parser, the display
// and the current stack, takes the view's mouse and key messages for the
// stack, and drives game time with a tick every 25 ms. It is what running
// scripts reach, and it keeps the pointer's cursor; sounds, movies and
// water are not there yet and do nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "contents/folder_archive_sets.h"
#include "cursors/cursor_manager.h"
#include "display/display.h"
#include "display/display_hooks.h"
#include "items/window_item.h"
#include "parser/command_parser.h"
#include "script/script_services.h"
#include "stack/stack.h"
#include "state/state_mgr.h"

namespace game {

inline constexpr std::int16_t kEventGameTick = 0x4000;
// The cluster's entity id, by which its owners find it while it lives.
inline constexpr std::int32_t kPlayClusterId = 0x434C5553;

class PlayCluster : public TWindowItem,
                    public ScriptServices,
                    private NavigationServices,
                    private PictureServices,
                    private CursorServices,
                    private StateServices,
                    private DisplayHooks {
 public:
  // A child of the buffer page, which deletes it before itself and the
  // card page; the display draws into the pages given.
  PlayCluster(TWindow* window, TPage* bufferPage, TPage* cardPage);
  ~PlayCluster() override;

  using TWindowItem::Init;
  // Goes over the view of its page, opens the archive sets of the folder's
  // contents file and starts the ticks. 1 (reported) on failure.
  std::int16_t Init(const FileSpec& folder, std::int16_t movieInterrupt);
  // Replaces the stack and goes to its card; 1 when the stack or the card
  // could not be had.
  std::int16_t StartStack(const char* name, std::int16_t stackId, std::int16_t cardIndex);

  std::int16_t HandleMessage(TMessage* message) override;
  // The whole view is the game's.
  TEntity* HitTest(const Point*) override { return this; }

  AStack* GetStack() const { return stack_.get(); }

  // ---- ScriptServices ----
  ACommandParser& Parser() override { return *parser_; }
  NavigationServices& Navigation() override { return *this; }
  PictureServices& Pictures() override { return *this; }
  SoundServices& Sounds() override { return sounds_; }
  MovieServices& Movies() override { return movies_; }
  CursorServices& Cursors() override { return *this; }
  StateServices& State() override { return *this; }
  AStateMgr& Variables() override { return state_; }

 private:
  const ANameList* StackNames(NameListKind kind) override;
  std::int16_t LoadCard(std::int16_t cardIndex) override;
  std::int16_t LoadStack(const char* name) override;
  std::int16_t LoadStackByNumber(std::int16_t number) override;
  std::int32_t RemapIDToIndex(std::int32_t globalId) override;
  void ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) override;
  void RefreshCard() override;
  const CardLists* CurrentCardLists() override;
  void EnableHotspot(std::uint16_t blstId, bool enable) override;
  std::int16_t HoveredHotspotNameIndex() override;
  std::optional<std::int16_t> FindZipCard(const char* hotspotName) override;
  void AddZipDestination(const char* cardName, std::int16_t cardIndex) override;
  void MarkPictureActivated() override;
  void MarkSoundActivated() override;
  Point CurrentMousePoint() override { return mousePoint_; }
  void CursorClear() override { game::CursorClear(); }
  void CursorSet(std::int16_t cursorId) override { game::CursorSet(cursorId); }

  // Drawing goes to the display while it lives: the last card's close
  // scripts, run while the cluster goes away, draw nothing.
  void DrawBitmap(std::int16_t bitmapId) override;
  void DrawBitmapRect(std::int16_t bitmapId, const Rect& rect) override;
  void ScrollBitmap(const ScrollRequest& request) override;
  void QueueEffect(std::int16_t code, const Rect& rect) override;
  void LockUpdate() override;
  bool UnlockUpdate(bool force) override;
  // Water and ambient animations are not there yet.
  void MakeWater(std::int16_t, std::int16_t) override {}
  void ClearWater() override {}
  void ClearEverglades() override {}
  void StepAmbientEffects() override {}

 public:
  ADisplay* GetDisplay() const { return display_.get(); }

 private:
  void Tick();
  // The arrow outside the view; the card's cursor again inside it.
  void TrackPointer(Point point);
  // ---- DisplayHooks ----
  void RunDisplayScripts() override;
  ACard* Card() const { return stack_ != nullptr ? stack_->GetCard() : nullptr; }

  NoSounds sounds_;
  NoMovies movies_;
  ACursorManager cursors_;
  AStateMgr state_;
  std::unique_ptr<ACommandParser> parser_;
  std::unique_ptr<ADisplay> display_;
  std::unique_ptr<FolderArchiveSets> sets_;
  std::unique_ptr<AStack> stack_;
  std::map<std::string, std::int16_t> zipList_;
  Point mousePoint_{-1, -1};
  std::int16_t movieInterrupt_ = 0;
  std::int16_t tickCount_ = 0;
};

}  // namespace game
