/*
 * Holds the constant tables behind MPEG audio decoding: bitrates and sample rates by header index,
 * scale factors, the Layer II bit-allocation tables and the synthesis window. Each Layer II
 * allocation table is built at compile time from a few shared rows, and each row maps an
 * allocation code to a quantization class found by its step count. LayerTwoTableFor picks a table
 * from the per-channel bitrate and the sample-rate index. The scale factors and the window are
 * computed once during static initialization.
 */
#include "audio/mpeg/mpeg_tables.h"

#include <cmath>

namespace vorlak::audio::mpeg {

// Entries 0 and 15 of every row are 0, so the table names no bitrate for either index.
const std::uint16_t kBitrateKbps[2][2][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

// Index 3 of each row is 0 and gives no rate.
const std::uint32_t kSampleRates[2][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}};

const std::array<float, 64> kScaleFactors = [] {
  std::array<float, 64> factors{};
  // Each step of three in the index halves the factor: i = 0 gives 2.0, i = 3 gives 1.0, i = 6
  // gives 0.5, and i = 62 gives 2^(-56/3).
  for (int i = 0; i < 63; ++i) factors[i] = static_cast<float>(std::exp2(1.0 - i / 3.0));
  // Index 63 scales any sample it is used with to silence.
  factors[63] = 0.0f;
  return factors;
}();

namespace {

// Class numbers by step count, so that the rows below read as the step
// counts they allow.
constexpr std::uint8_t Q(unsigned steps) {
  // A linear search of kQuantClasses, run at compile time because the rows that call it are
  // constexpr.
  for (std::uint8_t i = 0; i < kQuantClassCount; ++i)
    if (kQuantClasses[i].steps == steps) return i;
  // 0xFF marks a step count that no class has.
  return 0xFF;
}

// Rows of the high-rate tables.
constexpr AllocationRow kHighLow = {4, {0, Q(3), Q(7), Q(15), Q(31), Q(63), Q(127), Q(255), Q(511), Q(1023),
                                        Q(2047), Q(4095), Q(8191), Q(16383), Q(32767), Q(65535)}};
// The first field is the width of the allocation code in bits, and each row lists 2^width entries,
// one per code: 16 entries here, 8 for a width of 3 and 4 for a width of 2.
constexpr AllocationRow kHighMid = {4, {0, Q(3), Q(5), Q(7), Q(9), Q(15), Q(31), Q(63), Q(127), Q(255), Q(511),
                                        Q(1023), Q(2047), Q(4095), Q(8191), Q(65535)}};
constexpr AllocationRow kHighUpper = {3, {0, Q(3), Q(5), Q(7), Q(9), Q(15), Q(31), Q(65535)}};
constexpr AllocationRow kHighTop = {2, {0, Q(3), Q(5), Q(65535)}};
// Rows of the low-rate tables.
constexpr AllocationRow kLowLow = {4, {0, Q(3), Q(5), Q(9), Q(15), Q(31), Q(63), Q(127), Q(255), Q(511), Q(1023),
                                       Q(2047), Q(4095), Q(8191), Q(16383), Q(32767)}};
constexpr AllocationRow kLowUpper = {3, {0, Q(3), Q(5), Q(9), Q(15), Q(31), Q(63), Q(127)}};
// Rows of the lower-sample-rate table.
constexpr AllocationRow kHalfLow = {4, {0, Q(3), Q(5), Q(7), Q(9), Q(15), Q(31), Q(63), Q(127), Q(255), Q(511),
                                        Q(1023), Q(2047), Q(4095), Q(8191), Q(16383)}};
// Uses the same 3-bit codes as kLowUpper, up to 127 steps.
constexpr AllocationRow kHalfMid = kLowUpper;
constexpr AllocationRow kHalfTop = {2, {0, Q(3), Q(5), Q(9)}};

// A table from runs of rows: (row, number of subbands) pairs.
struct RowRun {
  const AllocationRow* row;
  int count;
};

// Appends each run's row count times, in order, so subband indices rise through the runs and
// subbands ends as their sum.
constexpr LayerTwoTable MakeTable(std::initializer_list<RowRun> runs) {
  LayerTwoTable table{0, {}};
  for (const RowRun& run : runs)
    for (int i = 0; i < run.count; ++i) table.rows[table.subbands++] = run.row;
  return table;
}

// 3 + 8 + 12 + 4 gives 27 subbands; the next table adds three more top rows for 30.
constexpr LayerTwoTable kTable27 = MakeTable({{&kHighLow, 3}, {&kHighMid, 8}, {&kHighUpper, 12}, {&kHighTop, 4}});
constexpr LayerTwoTable kTable30 = MakeTable({{&kHighLow, 3}, {&kHighMid, 8}, {&kHighUpper, 12}, {&kHighTop, 7}});
constexpr LayerTwoTable kTable8 = MakeTable({{&kLowLow, 2}, {&kLowUpper, 6}});
constexpr LayerTwoTable kTable12 = MakeTable({{&kLowLow, 2}, {&kLowUpper, 10}});
// 4 + 7 + 19 gives 30 subbands.
constexpr LayerTwoTable kTableHalfRate = MakeTable({{&kHalfLow, 4}, {&kHalfMid, 7}, {&kHalfTop, 19}});

// The prototype low-pass filter of the filterbank, first half and centre,
// in units of 2^-16; the second half mirrors the first.
constexpr std::int32_t kPrototype[257] = {
    0,      -1,     -1,     -1,     -1,     -1,     -1,     -2,     -2,     -2,     -2,     -3,     -3,     -4,
    -4,     -5,     -5,     -6,     -7,     -7,     -8,     -9,     -10,    -11,    -13,    -14,    -16,    -17,
    -19,    -21,    -24,    -26,    -29,    -31,    -35,    -38,    -41,    -45,    -49,    -53,    -58,    -63,
    -68,    -73,    -79,    -85,    -91,    -97,    -104,   -111,   -117,   -125,   -132,   -139,   -147,   -154,
    -161,   -169,   -176,   -183,   -190,   -196,   -202,   -208,   -213,   -218,   -222,   -225,   -227,   -228,
    -228,   -227,   -224,   -221,   -215,   -208,   -200,   -189,   -177,   -163,   -146,   -127,   -106,   -83,
    -57,    -29,    2,      36,     72,     111,    153,    197,    244,    294,    347,    401,    459,    519,
    581,    645,    711,    779,    848,    919,    991,    1064,   1137,   1210,   1283,   1356,   1428,   1498,
    1567,   1634,   1698,   1759,   1817,   1870,   1919,   1962,   2001,   2032,   2057,   2075,   2085,   2087,
    2080,   2063,   2037,   2000,   1952,   1893,   1822,   1739,   1644,   1535,   1414,   1280,   1131,   970,
    794,    605,    402,    185,    -45,    -288,   -545,   -814,   -1095,  -1388,  -1692,  -2006,  -2330,  -2663,
    -3004,  -3351,  -3705,  -4063,  -4425,  -4788,  -5153,  -5517,  -5879,  -6237,  -6589,  -6935,  -7271,  -7597,
    -7910,  -8209,  -8491,  -8755,  -8998,  -9219,  -9416,  -9585,  -9727,  -9838,  -9916,  -9959,  -9966,  -9935,
    -9863,  -9750,  -9592,  -9389,  -9139,  -8840,  -8492,  -8092,  -7640,  -7134,  -6574,  -5959,  -5288,  -4561,
    -3776,  -2935,  -2037,  -1082,  -70,    998,    2122,   3300,   4533,   5818,   7154,   8540,   9975,   11455,
    12980,  14548,  16155,  17799,  19478,  21189,  22929,  24694,  26482,  28289,  30112,  31947,  33791,  35640,
    37489,  39336,  41176,  43006,  44821,  46617,  48390,  50137,  51853,  53534,  55178,  56778,  58333,  59838,
    61289,  62684,  64019,  65290,  66494,  67629,  68692,  69679,  70590,  71420,  72169,  72835,  73415,  73908,
    74313,  74630,  74856,  74992,  75038,
};

}  // namespace

// Picks the table by bitrate per channel. For example, 192 kbit/s stereo at 44.1 kHz is 96 per
// channel with sample-rate index 0, so it gets the 30-subband table. Any rate outside these cases
// returns null.
const LayerTwoTable* LayerTwoTableFor(int sampleRateIndex, unsigned kbpsPerChannel) {
  switch (kbpsPerChannel) {
    case 32:
    // Index 2 is 32 kHz in kSampleRates, so it alone gets the 12-subband table.
    case 48: return sampleRateIndex == 2 ? &kTable12 : &kTable8;
    case 56:
    case 64:
    case 80: return &kTable27;
    case 96:
    case 112:
    case 128:
    case 160:
    // Index 1 is 48 kHz, so it alone gets 27 subbands here.
    case 192: return sampleRateIndex == 1 ? &kTable27 : &kTable30;
    default: return nullptr;
  }
}

// The same table serves every bitrate at the lower sample rates.
const LayerTwoTable& LayerTwoLowRateTable() { return kTableHalfRate; }

// The window alternates the prototype's sign every 64 taps, which lets the
// synthesis read its cosine matrix from one period; 32768 brings the output
// to the 16-bit scale.
const std::array<float, 512> kSynthesisWindow = [] {
  std::array<float, 512> window{};
  for (int n = 0; n < 512; ++n) {
    // Taps past the centre mirror the first half: n = 300 reads kPrototype[212].
    const std::int32_t tap = kPrototype[n <= 256 ? n : 512 - n];
    // n = 100 lies in the second block of 64 taps, so its sign is -1.
    const double sign = (n / 64) % 2 == 0 ? 1.0 : -1.0;
    // 32768 / 65536 halves each tap, so the centre tap 75038 becomes 37519; its block, 256 / 64 =
    // 4, is even and keeps the sign positive.
    window[n] = static_cast<float>(sign * tap * (32768.0 / 65536.0));
  }
  return window;
}();

}  // namespace vorlak::audio::mpeg
