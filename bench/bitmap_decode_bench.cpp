// The bitmap decoders on a 608 x 392 16-bit card picture, all measured by
// the 476,672 pixel bytes they deliver:
// - an LZ record made drawable by gfxDecodeBitmap, as the game does after
//   loading one, against zlib's inflate of the same bytes (goal: at least
//   twice inflate's rate) and against memcpy of them (goal: at least a
//   quarter of memcpy's rate); the expander alone shows how much of the
//   call is expansion;
// - a run-length record turned into pixels by the decoder drawing uses,
//   against memcpy (goal: at least a tenth of memcpy's rate);
// - an 8-bit overlay (palette indices, index 0 see-through) drawn into a
//   16-bit port through GDI transparently, against the same picture drawn
//   opaquely (goal: at most twice the opaque draw's time).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "bitmap_writer.h"
#include "gfx/bitmap/bitmap_decode.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/bitmap/bitmap_lz.h"
#include "gfx/gfx.h"
#include "mem/mem.h"
#include "os/os.h"
#include "platform/testing/display.h"
#include "ratio_reporter.h"
#include "session/engine_session.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fmt = vorlak::gfx;

constexpr std::uint16_t kWidth = 608;
constexpr std::uint16_t kHeight = 392;
constexpr unsigned kLzBits = 12;  // the ring our bitmap tool writes

// A card-like picture in 5-5-5 pixels: a flat frame around a scene of
// smooth gradients with a grain of noise on about half its pixels, and a
// pale panel with ruled stripes. Short repeats are common, long exact ones
// rare, so LZ finds matches without the picture being trivial.
bmpw::Image CardPicture() {
  bmpw::Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.bitsPerPixel = 16;
  std::uint32_t seed = 0x2468ACE1u;
  const auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  const auto clamp = [](int value) { return value < 0 ? 0 : value > 31 ? 31 : value; };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      int red = 0, green = 0, blue = 0;
      if (x < 8 || y < 8 || x >= kWidth - 8 || y >= kHeight - 8) {
        red = 20, green = 14, blue = 6;
      } else if (x >= 40 && x < 260 && y >= 250 && y < 360) {
        const bool ruled = (y / 3) % 4 == 0;
        red = ruled ? 22 : 28, green = ruled ? 21 : 27, blue = ruled ? 16 : 22;
      } else {
        red = 4 + x * 16 / kWidth + y * 8 / kHeight;
        green = 8 + y * 20 / kHeight;
        blue = 28 - y * 18 / kHeight + x * 3 / kWidth;
        const unsigned grain = noise();
        const int step = (grain & 1) ? 1 : -1;
        if (grain < 48) red += step;
        else if (grain < 96) green += step;
        else if (grain < 128) blue += step;
      }
      const unsigned word = static_cast<unsigned>(clamp(red) << 10 | clamp(green) << 5 | clamp(blue));
      image.pixels.push_back(static_cast<std::uint8_t>(word));
      image.pixels.push_back(static_cast<std::uint8_t>(word >> 8));
    }
  }
  return image;
}

// A memory-manager handle holding a copy of a record, refilled before
// each decode (gfxDecodeBitmap replaces its block), freed at the end.
class RecordHandle {
 public:
  RecordHandle() : handle_(memAllocHandle(0)) {}
  ~RecordHandle() {
    if (handle_ != 0) memFreeHandle(handle_);
  }
  RecordHandle(const RecordHandle&) = delete;
  RecordHandle& operator=(const RecordHandle&) = delete;

  MemHandle get() const { return handle_; }
  bool Fill(std::span<const std::uint8_t> record) {
    if (handle_ == 0 || memResizeHandle(handle_, static_cast<std::uint32_t>(record.size())) != 0) return false;
    void* block = memGetPointer(handle_);
    if (block == nullptr) return false;
    std::memcpy(block, record.data(), record.size());
    return true;
  }
  // The data after the header, as the last decode left it.
  std::span<const std::uint8_t> Body() const {
    const auto* block = static_cast<const std::uint8_t*>(memGetPointer(handle_));
    const std::int32_t size = memGetHandleSize(handle_);
    if (block == nullptr || size < static_cast<std::int32_t>(fmt::kBitmapHeaderSize)) return {};
    return {block + fmt::kBitmapHeaderSize, static_cast<std::size_t>(size) - fmt::kBitmapHeaderSize};
  }

 private:
  MemHandle handle_;
};

bool Inflate(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out) {
  uLongf size = out.size();
  return uncompress(out.data(), &size, stream.data(), stream.size()) == Z_OK && size == out.size();
}

// The engine (for its memory manager) and the picture in every coding
// measured, each checked once to decode to the picture's pixels.
class BitmapWorld {
 public:
  BitmapWorld() : picture_(CardPicture()) {
    if (!session_.failure().empty()) return;
    bmpw::WriteOptions options;
    const std::optional<Bytes> plain = bmpw::EncodeBitmap(picture_, options);
    options.lzBits = kLzBits;
    const std::optional<Bytes> lz = bmpw::EncodeBitmap(picture_, options);
    options.lzBits = 0;
    options.rows = bmpw::RowCoding::kRunLength;
    const std::optional<Bytes> runLength = bmpw::EncodeBitmap(picture_, options);
    if (!plain || !lz || !runLength) return;
    lzRecord_ = *lz;
    runLengthRecord_ = *runLength;
    // Rows of 1,216 bytes need no padding: the body LZ expands to is the
    // plain record's, 16-bit words big-endian.
    plainBody_.assign(plain->begin() + fmt::kBitmapHeaderSize, plain->end());
    uLongf bound = compressBound(plainBody_.size());
    zlibStream_.resize(bound);
    if (compress(zlibStream_.data(), &bound, plainBody_.data(), plainBody_.size()) != Z_OK) return;
    zlibStream_.resize(bound);
    ready_ = Check();
    std::printf("%zu pixel bytes; LZ record %zu bytes, run-length record %zu bytes, zlib stream %zu bytes%s\n",
                picture_.pixels.size(), lzRecord_.size(), runLengthRecord_.size(), zlibStream_.size(),
                ready_ ? "" : "; A DECODER DISAGREES WITH THE PICTURE");
  }
  BitmapWorld(const BitmapWorld&) = delete;
  BitmapWorld& operator=(const BitmapWorld&) = delete;

  bool ready() const { return ready_; }
  std::size_t PixelBytes() const { return picture_.pixels.size(); }
  const Bytes& LzRecord() const { return lzRecord_; }
  std::span<const std::uint8_t> LzStream() const {
    return std::span<const std::uint8_t>(lzRecord_).subspan(fmt::kBitmapLzStreamOffset);
  }
  const Bytes& RunLengthRecord() const { return runLengthRecord_; }
  const Bytes& ZlibStream() const { return zlibStream_; }

 private:
  bool Check() const {
    RecordHandle handle;
    if (!handle.Fill(lzRecord_) || gfxDecodeBitmap(handle.get()) != 0) return false;
    const std::span<const std::uint8_t> drawable = handle.Body();
    if (!std::equal(drawable.begin(), drawable.end(), picture_.pixels.begin(), picture_.pixels.end())) return false;
    Bytes expanded(plainBody_.size());
    if (!fmt::BitmapLzExpand(LzStream(), kLzBits, expanded) || expanded != plainBody_) return false;
    fmt::BitmapPixels pixels;
    if (fmt::DecodeBitmap(runLengthRecord_, pixels) != 0 || pixels.pixels != picture_.pixels) return false;
    Bytes inflated(plainBody_.size());
    return Inflate(zlibStream_, inflated) && inflated == plainBody_;
  }

  vorlak::EngineSession session_;
  bmpw::Image picture_;
  Bytes lzRecord_;
  Bytes runLengthRecord_;
  Bytes plainBody_;
  Bytes zlibStream_;
  bool ready_ = false;
};

// An overlay-like 8-bit picture: see-through (index 0) blocks and rows
// between drawn patches of flat colour and noise.
bmpw::Image OverlayPicture() {
  bmpw::Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.bitsPerPixel = 8;
  std::uint32_t seed = 0x13579BDFu;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const bool seeThrough = (x / 48 + y / 40) % 3 == 0 || (y % 16) < 3;
      const std::uint8_t ink = (x / 8) % 2 == 0 ? static_cast<std::uint8_t>(20 + y % 200)
                                                : static_cast<std::uint8_t>(1 + (seed >> 24) % 254);
      image.pixels.push_back(seeThrough ? 0 : ink);
    }
  }
  return image;
}

// The graphics manager on a 16-bit display with a locked 16-bit port, and
// the overlay's record.
class DrawWorld {
 public:
  DrawWorld() {
    if (!platform::test_hooks::SetDisplayMode(640, 480, 16)) return;
    osSetMainWindow(gOsSystemInfo.hiddenWindow);
    GfxDisplayMode any{};
    any.Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
    if (gfxInit(&any, 0) != 0) return;
    started_ = true;
    port_ = gfxCreateMemoryPort(kWidth, kHeight, 16, nullptr);
    if (port_ == nullptr || gfxLockPort(port_) != 0 || gfxSetPort(port_) == kGfxPortFailed) return;
    const std::optional<Bytes> record = bmpw::EncodeBitmap(OverlayPicture(), {});
    if (!record) return;
    overlay_ = *record;
    ready_ = true;
  }
  ~DrawWorld() {
    gfxSetPort(nullptr);
    if (port_ != nullptr) {
      gfxUnlockPort(port_);
      gfxDisposePort(port_);
    }
    if (started_) gfxTerm();
  }
  DrawWorld(const DrawWorld&) = delete;
  DrawWorld& operator=(const DrawWorld&) = delete;

  bool ready() const { return ready_; }
  const Bytes& Overlay() const { return overlay_; }

 private:
  bool started_ = false;
  bool ready_ = false;
  GfxPort* port_ = nullptr;
  Bytes overlay_;
};

BitmapWorld* gWorld = nullptr;
DrawWorld* gDraw = nullptr;

// Every routine is measured by the pixel bytes it delivers.
void CountPixelBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gWorld->PixelBytes()));
}

bool SkipUnlessReady(benchmark::State& state) {
  if (gWorld->ready()) return false;
  state.SkipWithError("the picture's records could not be made or did not decode to it");
  return true;
}

void BM_Memcpy(benchmark::State& state) {
  const Bytes from(gWorld->PixelBytes(), 0x5A);
  Bytes to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  CountPixelBytes(state);
}
BENCHMARK(BM_Memcpy);

void BM_ZlibInflate(benchmark::State& state) {
  if (SkipUnlessReady(state)) return;
  Bytes out(gWorld->PixelBytes());
  for (auto _ : state) {
    if (!Inflate(gWorld->ZlibStream(), out)) {
      state.SkipWithError("inflate failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountPixelBytes(state);
}
BENCHMARK(BM_ZlibInflate);

// The record is copied back into the handle outside the timing.
void BM_GfxDecodeBitmapLz(benchmark::State& state) {
  if (SkipUnlessReady(state)) return;
  RecordHandle handle;
  for (auto _ : state) {
    state.PauseTiming();
    const bool filled = handle.Fill(gWorld->LzRecord());
    state.ResumeTiming();
    if (!filled || gfxDecodeBitmap(handle.get()) != 0) {
      state.SkipWithError("gfxDecodeBitmap failed");
      return;
    }
  }
  CountPixelBytes(state);
}
BENCHMARK(BM_GfxDecodeBitmapLz);

void BM_BitmapLzExpand(benchmark::State& state) {
  if (SkipUnlessReady(state)) return;
  Bytes out(gWorld->PixelBytes());
  for (auto _ : state) {
    if (!fmt::BitmapLzExpand(gWorld->LzStream(), kLzBits, out)) {
      state.SkipWithError("the expander failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountPixelBytes(state);
}
BENCHMARK(BM_BitmapLzExpand);

void BM_DecodeBitmapRunLength(benchmark::State& state) {
  if (SkipUnlessReady(state)) return;
  fmt::BitmapPixels pixels;
  for (auto _ : state) {
    if (fmt::DecodeBitmap(gWorld->RunLengthRecord(), pixels) != 0) {
      state.SkipWithError("DecodeBitmap failed");
      return;
    }
    benchmark::DoNotOptimize(pixels.pixels.data());
  }
  CountPixelBytes(state);
}
BENCHMARK(BM_DecodeBitmapRunLength);

void DrawOverlay(benchmark::State& state, std::uint16_t mode) {
  if (!gDraw->ready()) {
    state.SkipWithError("the graphics manager or the overlay could not be made");
    return;
  }
  for (auto _ : state) {
    if (gfxDrawBitmap(gDraw->Overlay().data(), 0, 0, mode) != 0) {
      state.SkipWithError("gfxDrawBitmap failed");
      return;
    }
  }
}

void BM_DrawOverlayOpaque(benchmark::State& state) { DrawOverlay(state, kGfxModeCopy); }
BENCHMARK(BM_DrawOverlayOpaque)->Unit(benchmark::kMillisecond);

void BM_DrawOverlayTransparent(benchmark::State& state) { DrawOverlay(state, kGfxModeTransparent); }
BENCHMARK(BM_DrawOverlayTransparent)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  BitmapWorld world;
  gWorld = &world;
  DrawWorld draw;
  gDraw = &draw;
  std::printf(
      "goals: BM_GfxDecodeBitmapLz at most 0.50 of BM_ZlibInflate's time, at most 4.00 of BM_Memcpy's; "
      "BM_DecodeBitmapRunLength at most 10.00 of BM_Memcpy's; BM_DrawOverlayTransparent at most 2.00 of "
      "BM_DrawOverlayOpaque's\n");
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_GfxDecodeBitmapLz", "BM_ZlibInflate"},
                                       {"BM_GfxDecodeBitmapLz", "BM_Memcpy"},
                                       {"BM_BitmapLzExpand", "BM_Memcpy"},
                                       {"BM_DecodeBitmapRunLength", "BM_Memcpy"},
                                       {"BM_DrawOverlayTransparent", "BM_DrawOverlayOpaque"}});
}
