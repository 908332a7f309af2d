/*
 * Lets movie code reach the data-handler layer and the movie file reader through one replaceable
 * table. A fixed default forwards each call to the matching data-handler or reader routine. An
 * atomic pointer, when set, is answered in the default's place.
 */
#include "movie/movie_file_services.h"

#include <atomic>

#include "cincore/movie_calls.h"
#include "core/moviefile/movie_record_reading.h"
#include "datahandler/data_handler_layer.h"

namespace cincore {
namespace {

// Files open through the library's data handlers and are read by the movie
// file readers.
class DataHandlerMovieFiles final : public MovieFileServices {
 public:
  std::int32_t OpenForFile(const char* path, std::uint32_t* record) override {
    return OpenDataHandlerForFile(path, record);
  }
  std::int32_t OpenForFileHandle(void* file, std::uint32_t* record) override {
    return OpenDataHandlerForFileHandle(file, 0, record);
  }
  std::int32_t Clone(std::uint32_t record, std::uint32_t* clone) override {
    return CloneDataHandlerRecord(record, clone);
  }
  std::int32_t Close(std::uint32_t record) override { return CloseDataHandlerRecord(record); }
  std::int32_t PrepareToPlay(std::uint32_t record) override { return DataHandlerPrepareToPlay(record); }
  std::int32_t ReadMovie(MovieRecord& movie, std::uint32_t offset) override {
    return ReadMovieIntoRecord(movie, offset);
  }
};

DataHandlerMovieFiles gDataHandlerMovieFiles;
std::atomic<MovieFileServices*> gInstalled{nullptr};

}  // namespace

MovieFileServices& CurrentMovieFileServices() {
  // The acquire load pairs with the exchange's release, so a table installed on another thread is
  // seen fully built; null falls back to the default.
  MovieFileServices* installed = gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : gDataHandlerMovieFiles;
}

// Returns the old pointer, which is null while the default was in use.
MovieFileServices* InstallMovieFileServices(MovieFileServices* services) {
  return gInstalled.exchange(services, std::memory_order_acq_rel);
}

}  // namespace cincore
