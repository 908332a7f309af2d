// A sine tone as 16-bit samples: the sample world's sounds and the sound of
// its movies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace worldw {

std::vector<std::int16_t> SineTone(double hertz, std::uint32_t rate, std::size_t frames, double peak);

}  // namespace worldw
