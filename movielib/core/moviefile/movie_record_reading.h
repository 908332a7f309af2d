// Reading a movie file into a movie record: the file's kind is recognised
// and its reader fills the record's header, colour table and user data
// from what it reads through the movie's data-handler record.
//
// Each chosen track loads with its kind's loader (media_loaders.h); a kind
// without a loader loads nothing, and a movie without any medium is no
// movie (-2010). An MPEG system stream that scans well is offered to no
// decoder, as no decoder component is installed (-2008).
#pragma once

#include <cstdint>

namespace cincore {

struct MovieRecord;

// 0 or the error; the caller disposes the record when it fails.
std::int32_t ReadMovieIntoRecord(MovieRecord& movie, std::uint32_t offset);

}  // namespace cincore
