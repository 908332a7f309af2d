// Script services for a host that has no sounds, movies, water, ambient
// animation, cursors or transitions yet: what scripts ask of those does
// nothing. The host implements the rest (parser, state, stack, pictures).
#pragma once

#include <cstdint>
#include <memory>

#include "script/script_services.h"

namespace game {

class ScriptServicesWithoutMedia : public ScriptServices {
 public:
  void ScrollBitmap(const ScrollRequest&) override {}
  void QueueEffect(std::int16_t, const Rect&) override {}
  void MakeWater(std::int16_t, std::int16_t) override {}
  void ClearWater() override {}
  void ClearEverglades() override {}
  void StepAmbientEffects() override {}

  void CursorClear() override {}
  void CursorSet(std::int16_t) override {}

  void PlaySoundSet(const SoundSet&) override {}
  void PlayForeground(std::int16_t, std::int16_t, std::int16_t) override {}
  void StopAllSounds() override {}
  void StopForeground() override {}
  void StopBackground(std::int16_t) override {}

  void CloseAllMovies() override {}
  void CaptureAllMovies() override {}
  void ReleaseAllMovies() override {}
  void HideAllMovies() override {}
  void HideMovie(std::int16_t) override {}
  void ShowMovie(std::int16_t) override {}
  void SetMovieRate(std::int16_t, std::int16_t) override {}
  void PlayMovieToEnd(std::int16_t) override {}
  void PlayMovie(std::int16_t) override {}
  void StopMovie(std::int16_t) override {}
  void SetUpMovie(const MovieSetup&) override {}
  void OpenAndPlayMovie(std::int16_t) override {}
  void SetMovieCue(std::int16_t, std::int32_t, std::unique_ptr<ACommand>) override {}
};

}  // namespace game
