// Playing a movie file as a program plays it: opened through the library's
// API from a file the file data handler reads, shown in a small window of
// the layer's null display through the image decompressors the registry
// finds (the component files are loaded once and kept for the process, so
// the fuzzer's counters in them stay mapped), played forward and backward
// at its own size, then stepped frame by frame scaled into the window, all
// on the manual clock.
#pragma once

#include <cstdint>
#include <span>

namespace fuzz_support {

// Makes the world PlayMovieFile plays in (the folders, the library, the
// registry with its components, the window), once for the process.
void StartMovieWorld();

// Writes the input to a file and plays it as a movie, when the library
// makes a movie of it; the world is made first when it is not yet there.
void PlayMovieFile(std::span<const std::uint8_t> input);

}  // namespace fuzz_support
