#include "movie/movie_file_services.h"

#include <atomic>

#include "cincore/movie_calls.h"

namespace cincore {
namespace {

class NoMovieFiles final : public MovieFileServices {
 public:
  std::int32_t OpenForFile(const char*, std::uint32_t*) override { return kCoreErrNoDataHandler; }
  std::int32_t OpenForFileHandle(void*, std::uint32_t*) override { return kCoreErrNoDataHandler; }
  std::int32_t Clone(std::uint32_t, std::uint32_t*) override { return kCoreErrNoDataHandler; }
  std::int32_t Close(std::uint32_t) override { return 0; }
  std::int32_t PrepareToPlay(std::uint32_t) override { return 0; }
  std::int32_t ReadMovie(MovieRecord&, std::uint32_t) override { return kCoreErrBadMovie; }
};

NoMovieFiles gNoMovieFiles;
std::atomic<MovieFileServices*> gInstalled{nullptr};

}  // namespace

MovieFileServices& CurrentMovieFileServices() {
  MovieFileServices* installed = gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : gNoMovieFiles;
}

MovieFileServices* InstallMovieFileServices(MovieFileServices* services) {
  return gInstalled.exchange(services, std::memory_order_acq_rel);
}

}  // namespace cincore
