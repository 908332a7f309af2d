// VelmorFileMgr: the game's contents object. It asks the player for discs
// (a message that closes by itself once the disc is in), and tells them
// what went wrong with the game's files and volumes, ending the game where
// it cannot go on.
#pragma once

#include <cstdint>

#include "contents/contents.h"

namespace game {

// What the contents object asks of the game controller before the game
// ends for want of its files.
class ContentsOwner {
 public:
  virtual ~ContentsOwner() = default;
  // 2 when the player cancelled (ask 1 offers the choice).
  virtual std::int16_t SaveChangesIfNeeded(std::int16_t ask) = 0;
  virtual void ShutDown() = 0;
};

class VelmorFileMgr : public AContents {
 public:
  // "velmor.cfg" and "velmor.ini" in the program folder, or in the folder
  // given.
  explicit VelmorFileMgr(ContentsOwner* owner);
  VelmorFileMgr(const FileSpec& folder, ContentsOwner* owner);

  static constexpr std::uint32_t kSearchTimeoutMs = 15000;

  std::int16_t NeedDisc(std::int16_t disc) override;
  std::int16_t ReportError(std::int16_t code) override;
  std::int16_t ReportVolumeError(const VolumeRequest& request, std::int16_t* quit) override;

  // Off while a saved game is loaded: a set that does not open is then told
  // without ending the game, and a refused disc is not questioned.
  void SetPromptsEnabled(std::int16_t enabled) { promptsEnabled_ = enabled; }
  std::int16_t PromptsEnabled() const { return promptsEnabled_; }

 private:
  int Show(const char* key, unsigned type) const;
  void SaveAndShutDown(std::int16_t ask);

  ContentsOwner* owner_;
  std::int16_t promptsEnabled_ = 1;
};

}  // namespace game
