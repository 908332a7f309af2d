/*
 * Serialises text sample descriptions and text samples big-endian, each as fixed fields followed
 * by optional child atoms appended in a fixed order. TextDescription writes the display fields and
 * default style, then an optional length-prefixed font name and the extension atoms, and hands the
 * result to PlainDescription. TextSample writes the length-prefixed characters, then each child
 * atom whose choice is set.
 */
#include "text_samples.h"

#include <algorithm>

namespace moview {
namespace {

void PutColour(ByteWriter& out, const Colour16& colour) {
  out.U16(colour.red);
  out.U16(colour.green);
  out.U16(colour.blue);
}

void Append(Bytes& to, const Bytes& atom) { to.insert(to.end(), atom.begin(), atom.end()); }

}  // namespace

Bytes TextDescription(const TextDescriptionChoices& choices) {
  ByteWriter body = BigEndian();
  body.U32(0);  // display flags
  body.U32(0);  // justification
  PutColour(body, choices.background);
  body.I16(choices.box.top);
  body.I16(choices.box.left);
  body.I16(choices.box.bottom);
  body.I16(choices.box.right);
  body.U32(0);   // default style: start character
  body.U16(12);  // height
  body.U16(10);  // ascent
  body.U16(0);   // font number
  body.U8(0);    // face
  body.U8(0);
  body.U16(12);   // size
  body.Zeros(6);  // colour
  // The font name is a length byte followed by at most 255 characters. When extension atoms
  // follow, it is written even if empty, as a single zero byte. It is never written when
  // writeFontName is false.
  const bool atoms = choices.leadBytes || choices.upperCase || choices.image || !choices.extraAtoms.empty();
  if (choices.writeFontName && (atoms || !choices.fontName.empty())) {
    body.U8(static_cast<std::uint8_t>(std::min<std::size_t>(choices.fontName.size(), 255)));
    for (std::size_t i = 0; i < choices.fontName.size() && i < 255; ++i)
      body.U8(static_cast<std::uint8_t>(choices.fontName[i]));
  }
  Bytes payload = body.Take();
  // Extension atoms follow in a fixed order: 'dbtb', 'uptb', 'idsc', then the extra atoms as
  // given.
  if (choices.leadBytes) Append(payload, AtomBytes("dbtb", *choices.leadBytes));
  if (choices.upperCase) Append(payload, AtomBytes("uptb", *choices.upperCase));
  if (choices.image) Append(payload, AtomBytes("idsc", *choices.image));
  for (const RawAtom& extra : choices.extraAtoms) Append(payload, AtomBytes(extra.type, extra.payload));
  return PlainDescription("text", payload);
}

Bytes TextSample(const TextSampleChoices& choices) {
  ByteWriter out = BigEndian();
  // The 16-bit length can be replaced by textLength, which need not match the bytes written.
  out.U16(choices.textLength.value_or(static_cast<std::uint16_t>(choices.text.size())));
  for (char c : choices.text) out.U8(static_cast<std::uint8_t>(c));
  Bytes sample = out.Take();
  // 'imag' is written only when a description or data is given, and it holds 'idsc' before 'idat'.
  if (choices.pictureDescription || choices.pictureData) {
    Bytes children;
    if (choices.pictureDescription) Append(children, AtomBytes("idsc", *choices.pictureDescription));
    if (choices.pictureData) Append(children, AtomBytes("idat", *choices.pictureData));
    Append(sample, AtomBytes("imag", children));
  }
  if (choices.metrics) {
    const TextMetrics& m = *choices.metrics;
    ByteWriter metr = BigEndian();
    PutColour(metr, m.background);
    // 'metr' holds the background, value and direction, then 'Ldat' (a count and four 16-bit
    // fields per line) and 'cdat' (a count and one 16-bit edge per position).
    metr.U32(m.value);
    metr.I16(m.direction);
    ByteWriter lines = BigEndian();
    lines.U16(m.lineCount.value_or(static_cast<std::uint16_t>(m.lines.size())));
    for (const TextLine& line : m.lines) {
      lines.I16(line.first);
      lines.I16(line.top);
      lines.I16(line.height);
      lines.I16(line.width);
    }
    ByteWriter positions = BigEndian();
    positions.U16(m.positionCount.value_or(static_cast<std::uint16_t>(m.positions.size())));
    for (std::int16_t position : m.positions) positions.I16(position);
    Bytes payload = metr.Take();
    Append(payload, AtomBytes("Ldat", lines.View()));
    Append(payload, AtomBytes("cdat", positions.View()));
    Append(sample, AtomBytes("metr", payload));
  }
  if (choices.highlight) {
    ByteWriter hlit = BigEndian();
    hlit.U32(choices.highlight->first);
    hlit.U32(choices.highlight->second);
    Append(sample, AtomBytes("hlit", hlit.View()));
  }
  if (choices.highlightColour) {
    ByteWriter hclr = BigEndian();
    PutColour(hclr, *choices.highlightColour);
    Append(sample, AtomBytes("hclr", hclr.View()));
  }
  if (choices.style) Append(sample, AtomBytes("styl", {}));
  // Extra atoms always come last.
  for (const RawAtom& extra : choices.extraAtoms) Append(sample, AtomBytes(extra.type, extra.payload));
  return sample;
}

}  // namespace moview
