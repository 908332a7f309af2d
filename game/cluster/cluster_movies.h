// The cluster's movie service: the game's movie manager behind the calls
// scripts make, and the display as the movies see it. Until the cluster has
// made the manager scripts play on without movies.
#pragma once

#include <cstdint>
#include <memory>

#include "movies/movie_manager.h"
#include "movies/movie_stage.h"
#include "script/movie_services.h"

namespace game {

class ACluster;
class ADisplay;

class ClusterMovies final : public MovieServices, public MovieStage {
 public:
  explicit ClusterMovies(ACluster& cluster) : cluster_(cluster) {}
  ~ClusterMovies() override;

  // The manager the cluster made, with this as its stage, over the display.
  void Start(std::unique_ptr<AMovieManager> manager, ADisplay* display);
  AMovieManager* GetManager() const { return manager_.get(); }
  // Closes every movie and stops the movie layer (before the display goes).
  void Stop();
  // The main thread's tick.
  void Poll();
  // The opens other threads asked for, at once; whether there were any.
  bool OpenAllAsked();
  GfxRegion MovieRegion() const;

  // ---- MovieServices ----
  void CloseAllMovies() override;
  void CaptureAllMovies() override;
  void ReleaseAllMovies() override;
  void HideAllMovies() override;
  void HideMovie(std::int16_t code) override;
  void ShowMovie(std::int16_t code) override;
  void SetMovieRate(std::int16_t code, std::int16_t rate) override;
  void PlayMovieToEnd(std::int16_t code) override;
  void PlayMovie(std::int16_t code) override;
  void StopMovie(std::int16_t code) override;
  void SetUpMovie(const MovieSetup& setup) override;
  void OpenAndPlayMovie(std::int16_t code) override;
  void SetMovieCue(std::int16_t code, std::int32_t time, std::unique_ptr<ACommand> command) override;

  // ---- MovieStage ----
  HWND MovieWindow() override;
  Point ViewToWindow(Point point) override;
  void KeepInCard(const Rect& rect) override;
  void ExcludeFromScreen(GfxRegion movies) override;

 private:
  // Copies the rectangle of the view from one page's port to another's.
  void CopyView(const Rect& rect, bool fromWindow);

  ACluster& cluster_;
  ADisplay* display_ = nullptr;
  std::unique_ptr<AMovieManager> manager_;
};

}  // namespace game
