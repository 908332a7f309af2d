#include "core/moviefile/movie_record_reading.h"

#include <cstring>

#include "core/math/user_data.h"
#include "core/moviefile/avi_reader.h"
#include "core/moviefile/data_handler_movie_data.h"
#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/movie_file_kind.h"
#include "core/moviefile/mpeg_stream_scan.h"
#include "library_state.h"
#include "movie/movie_record.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;

constexpr std::int32_t kDefaultSearchForHeaders = 2;

// How many seconds of a stream are searched for its audio and video headers.
std::int32_t SearchForHeaders() {
  return static_cast<std::int32_t>(GetPrivateProfileIntA("MPEG 32", "SearchForHeaders", kDefaultSearchForHeaders, "CVW.INI"));
}

int ScreenDepth() {
  HDC screen = GetDC(nullptr);
  const int depth = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 16;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return depth;
}

class RecordReaders final : public mf::MovieFileReaders {
 public:
  RecordReaders(MovieRecord& movie, mf::MovieData& data) : movie_(movie), data_(data) {}

  std::int16_t ReadMoovMovie(std::uint32_t offset) override {
    mf::SelectionPreferences preferences;
    preferences.userLanguage = Library().regionCode;
    preferences.screenDepth = ScreenDepth();
    preferences.dropTracksWithDataElsewhere = !Library().ignoreDataReferences;
    mf::MovieAtomContents contents;
    if (const std::int16_t error = mf::ReadMovieAtoms(data_, offset, preferences, &contents); error != 0) return error;
    const mf::MovieHeaderFields& header = contents.header;
    movie_.duration = header.duration;
    movie_.timeScale = header.timeScale;
    movie_.posterTime = header.posterTime;
    movie_.preferredRate = header.preferredRate;
    movie_.preferredVolume = movie_.volume = header.preferredVolume;
    movie_.creationTime = header.creationTime;
    movie_.modificationTime = header.modificationTime;
    movie_.selectionStart = header.selectionStart;
    movie_.selectionDuration = header.selectionDuration;
    movie_.playStart = header.currentTime;
    static_assert(sizeof movie_.matrix == sizeof header.matrix);
    std::memcpy(&movie_.matrix, header.matrix.data(), sizeof movie_.matrix);
    movie_.colorTable = std::move(contents.colourTable);
    if (contents.hasUserData && movie_.userData == nullptr) {
      movie_.userData = movielib::core::NewUserDataListFromFile(movie_.dataHandlerRecord, contents.userDataOffset,
                                                                contents.userDataSize);
    }
    return mf::kNotAMovie;  // no medium loads yet
  }

  std::int16_t ReadAVIMovie(std::uint32_t offset) override {
    mf::AviContents contents;
    if (const std::int16_t error = mf::ReadAviFile(data_, offset, &contents); error != 0) return error;
    movie_.timeScale = mf::kAviTimeScale;
    movie_.duration = contents.duration;
    movie_.box = {0, 0, static_cast<LONG>(contents.width), static_cast<LONG>(contents.height)};
    movie_.preferredVolume = movie_.volume = 256;
    movie_.preferredRate = 0x10000;
    return mf::kNotAMovie;  // no medium loads yet
  }

  std::int16_t ReadMPEGMovie(std::uint32_t offset) override {
    movie_.preferredVolume = movie_.volume = 256;
    std::uint32_t size = 0;
    if (const std::int16_t error = data_.GetSize(&size); error != 0) return error;
    mf::MpegStreamFacts facts;
    const std::int16_t error = mf::ScanMpegSystemStream(data_, offset, std::int64_t{size} - offset,
                                                        SearchForHeaders(), &facts);
    return error != 0 ? error : mf::kBadStream;  // no decoder takes it
  }

 private:
  MovieRecord& movie_;
  mf::MovieData& data_;
};

}  // namespace

std::int32_t ReadMovieIntoRecord(MovieRecord& movie, std::uint32_t offset) {
  DataHandlerMovieData data(movie.dataHandlerRecord);
  RecordReaders readers(movie, data);
  return mf::ReadMovieFile(data, offset, readers);
}

}  // namespace cincore
