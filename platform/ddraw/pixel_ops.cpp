/*
 * Drives the layer's GDI blit engine on raw surfaces for DirectDraw. Each call builds a throwaway
 * DcObject whose only job is to carry the optional clip region, runs a blit or a solid fill
 * through it, and then marks the destination changed with NoteChange.
 */
#include "ddraw/pixel_ops.h"

#include <optional>

#include "gdi/blit_engine.h"

namespace platform::ddraw {
namespace {

constexpr std::uint8_t kPatternCopy = 0xF0;

// Limits a plain context (which draws on the whole buffer) to clip.
void LimitTo(gdi::DcObject& context, const gdi::Region* clip) {
  if (clip != nullptr) context.state.clip = *clip;
}

// The span is a start and a length: left 10 and right 30 give a start of 10 and a length of 20.
gdi::Span SpanOf(LONG from, LONG to) { return gdi::Span{from, to - from, false}; }

}  // namespace

void CombinePixels(gdi::Surface& dest, const RECT& destRect, const gdi::Surface* source, const RECT& sourceRect,
                   std::uint8_t rop, const gdi::Region* clip) {
  gdi::DcObject context;
  LimitTo(context, clip);
  gdi::BlitSpec spec;
  spec.dest = &context;
  spec.destSurface = &dest;
  spec.destX = SpanOf(destRect.left, destRect.right);
  spec.destY = SpanOf(destRect.top, destRect.bottom);
  spec.rop = rop;
  spec.stretchMode = COLORONCOLOR;
  // The converter is built only when a source exists. It is kept in an optional in this scope so
  // that spec.convert stays valid through RunBlit.
  std::optional<gdi::PixelConverter> convert;
  if (source != nullptr) {
    convert.emplace(*source, nullptr, dest, context);
    spec.source = source;
    spec.convert = &*convert;
    spec.sourceX = SpanOf(sourceRect.left, sourceRect.right);
    spec.sourceY = SpanOf(sourceRect.top, sourceRect.bottom);
  }
  gdi::RunBlit(spec);
  dest.NoteChange();
}

void FillPixels(gdi::Surface& dest, const RECT& rect, std::uint32_t raw, const gdi::Region* clip) {
  gdi::DcObject context;
  LimitTo(context, clip);
  // The raw value is masked to dest's pixel bits and filled as a solid pattern copy.
  gdi::FillDeviceRect(context, dest, rect, gdi::SolidPattern(raw & dest.RawMask()), kPatternCopy);
  dest.NoteChange();
}

}  // namespace platform::ddraw
