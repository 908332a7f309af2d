// A movie's life: a new record for the calling thread, its entry among the
// live movies once it is whole, and its disposal.
#pragma once

#include <cstdint>
#include <memory>

#include "cincore/movie_calls.h"

namespace cincore {

struct MovieRecord;

// An empty record owned by the calling thread, with its regions made; null
// when they cannot be had. The play range and clock are filled by whoever
// builds the movie (the reader, or a test's builder).
std::unique_ptr<MovieRecord> NewMovieRecord();

// Enters a built movie among the live movies and in the open-object table
// and marks it whole: its number, or 0 (the record disposed) when the table
// of live movies is full.
CinMovie PublishMovie(std::unique_ptr<MovieRecord> record);

// Disposes a record: its media in the fixed order, its user data, regions,
// brush, colour table, data-handler record and track numbers. Also for a
// record that never became whole.
void DisposeMovieRecord(std::unique_ptr<MovieRecord> record);

// Removes a live movie (of the calling thread) from every table and
// disposes it; an unknown number is ignored.
void DisposeLiveMovie(CinMovie movie);

// The layout table and each visual medium's fraction from the media's
// display rectangles, so the visible media always fill the movie's box.
void ComputeMovieLayout(MovieRecord& movie);

}  // namespace cincore
