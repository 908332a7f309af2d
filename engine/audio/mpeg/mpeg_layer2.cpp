#include <array>
#include <vector>

#include "audio/mpeg/mpeg_bit_reader.h"
#include "audio/mpeg/mpeg_crc.h"
#include "audio/mpeg/mpeg_layers.h"
#include "audio/mpeg/mpeg_tables.h"

namespace vorlak::audio::mpeg {

namespace {

constexpr int kGranules = 12;
constexpr int kPartsPerFrame = 3;  // scale factor periods of four granules

// The three samples of a grouped code word, each already centred as
// 2c - (steps - 1). Codes past the last valid one still give bounded values.
struct Triple {
  std::int8_t centred[3];
};

std::vector<Triple> MakeUngroupTable(int steps, int codeBits) {
  std::vector<Triple> table(std::size_t{1} << codeBits);
  for (int code = 0; code < static_cast<int>(table.size()); ++code) {
    int rest = code;
    for (int i = 0; i < 3; ++i) {
      const int digit = i < 2 ? rest % steps : rest;
      rest /= steps;
      table[static_cast<std::size_t>(code)].centred[i] = static_cast<std::int8_t>(2 * digit - (steps - 1));
    }
  }
  return table;
}

// Ungroup tables by quant class (only the grouped classes have one).
const std::array<std::vector<Triple>, kQuantClassCount>& UngroupTables() {
  static const std::array<std::vector<Triple>, kQuantClassCount> tables = [] {
    std::array<std::vector<Triple>, kQuantClassCount> made;
    for (int q = 0; q < kQuantClassCount; ++q)
      if (kQuantClasses[q].grouped) made[q] = MakeUngroupTable(kQuantClasses[q].steps, kQuantClasses[q].codeBits);
    return made;
  }();
  return tables;
}

struct SideInfo {
  // Quant class + 1 by channel and subband (0: silent).
  std::uint8_t quant[2][kSubbands] = {};
  // Scale factor over the number of steps, by channel, subband and part.
  float factor[2][kSubbands][kPartsPerFrame] = {};
};

// Reads the three scale factor indexes of one subband as its selection
// information says they are shared between the frame's parts.
void ReadScaleFactors(BitReader& reader, unsigned selection, int index[kPartsPerFrame]) {
  switch (selection) {
    case 0:
      index[0] = static_cast<int>(reader.Read(6));
      index[1] = static_cast<int>(reader.Read(6));
      index[2] = static_cast<int>(reader.Read(6));
      break;
    case 1:
      index[0] = index[1] = static_cast<int>(reader.Read(6));
      index[2] = static_cast<int>(reader.Read(6));
      break;
    case 2: index[0] = index[1] = index[2] = static_cast<int>(reader.Read(6)); break;
    default:
      index[0] = static_cast<int>(reader.Read(6));
      index[1] = index[2] = static_cast<int>(reader.Read(6));
      break;
  }
}

}  // namespace

bool DecodeLayerTwo(const FrameHeader& header, const std::uint8_t* padded, SubbandFrame& out) {
  ClearSubbands(header, out);
  const LayerTwoTable* table = header.table;
  if (table == nullptr) return true;
  const int channels = header.channels;
  const int limit = table->subbands;
  const int bound = header.jointBound;
  BitReader reader(padded, header.hasCrc ? kProtectedDataBit : 32);

  SideInfo side;
  for (int sb = 0; sb < limit; ++sb) {
    const AllocationRow& row = *table->rows[sb];
    const int coded = sb < bound ? channels : 1;
    for (int ch = 0; ch < coded; ++ch) {
      const unsigned allocation = reader.Read(row.allocationBits);
      side.quant[ch][sb] = allocation == 0 ? 0 : static_cast<std::uint8_t>(row.classes[allocation] + 1);
    }
    if (coded == 1 && channels == 2) side.quant[1][sb] = side.quant[0][sb];
  }
  std::uint8_t selection[2][kSubbands] = {};
  for (int sb = 0; sb < limit; ++sb)
    for (int ch = 0; ch < channels; ++ch)
      if (side.quant[ch][sb] != 0) selection[ch][sb] = static_cast<std::uint8_t>(reader.Read(2));
  if (header.hasCrc && !FrameCrcMatches(padded, reader.Position() - kProtectedDataBit)) return false;

  for (int sb = 0; sb < limit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (side.quant[ch][sb] == 0) continue;
      int index[kPartsPerFrame];
      ReadScaleFactors(reader, selection[ch][sb], index);
      const float steps = kQuantClasses[side.quant[ch][sb] - 1].steps;
      for (int part = 0; part < kPartsPerFrame; ++part) side.factor[ch][sb][part] = kScaleFactors[index[part]] / steps;
    }
  }

  const auto& ungroup = UngroupTables();
  for (int granule = 0; granule < kGranules; ++granule) {
    const int part = granule / 4;
    const int firstSlot = granule * 3;
    for (int sb = 0; sb < limit; ++sb) {
      const int coded = sb < bound ? channels : 1;
      for (int ch = 0; ch < coded; ++ch) {
        const int quant = side.quant[ch][sb] - 1;
        if (quant < 0) continue;
        const QuantClass& q = kQuantClasses[quant];
        int centred[3];
        if (q.grouped) {
          const Triple& triple = ungroup[static_cast<std::size_t>(quant)][reader.Read(q.codeBits)];
          for (int i = 0; i < 3; ++i) centred[i] = triple.centred[i];
        } else {
          for (int i = 0; i < 3; ++i) centred[i] = 2 * static_cast<int>(reader.Read(q.codeBits)) - (q.steps - 1);
        }
        // Above the bound the samples are shared; each channel scales them
        // with its own factor.
        const int last = coded == 1 ? channels - 1 : ch;
        for (int target = ch; target <= last; ++target) {
          const float factor = side.factor[target][sb][part];
          for (int i = 0; i < 3; ++i) out.samples[target][firstSlot + i][sb] = static_cast<float>(centred[i]) * factor;
        }
      }
    }
  }
  return true;
}

}  // namespace vorlak::audio::mpeg
