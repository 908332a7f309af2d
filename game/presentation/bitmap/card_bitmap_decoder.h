// The expander of the game's card compression: a stream of commands on
// two-byte units (literal runs, repeats of the last unit or of a four-byte
// group, per-byte small deltas against the last unit, short back-copies)
// that rebuilds a card picture's pixel bytes. It knows nothing of pixels or
// rows.
//
// Stream and output share one block: the output grows from its start while
// the stream, parked after it, is read. Every read and write is bounded:
// nothing is written past the output end or over the unread stream, and a
// byte taken from the output must lie in the block and before the write
// position. A command that crosses the output end writes what fits; the
// expansion then stops, with result 1 when the end command comes right
// after it. Any other broken bound stops it with result 0. What was
// written stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace game {

// Expands the stream that starts at `stream` and runs to the block's end
// into the block from `output` up to `outputEnd`. The bytes before `output`
// are the previous units of the first commands. 1 when the end command came
// with at most 4 bytes of the output left unwritten; 0 when it came earlier
// or the expansion stopped.
int DecodeCardBitmap(std::span<std::uint8_t> block, std::size_t stream, std::size_t output, std::size_t outputEnd);

}  // namespace game
