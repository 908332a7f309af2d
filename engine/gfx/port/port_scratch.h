// A scratch bitmap in its own memory device context, for the port code.
#pragma once

#include "gfx/port/port_record.h"

namespace vorlak::gfx {

// A memory DC with a bitmap selected for its lifetime.
class ScratchBitmap {
 public:
  ScratchBitmap(HDC like, int width, int height) : ScratchBitmap(like, CreateCompatibleBitmap(like, width, height)) {}
  // Takes over a bitmap made by the caller (null counts as a failure).
  ScratchBitmap(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)), bitmap_(bitmap) {
    if (dc_ != nullptr && bitmap_.get() != nullptr) displaced_ = SelectObject(dc_, bitmap_.get());
  }
  ~ScratchBitmap() {
    Deselect();
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  ScratchBitmap(const ScratchBitmap&) = delete;
  ScratchBitmap& operator=(const ScratchBitmap&) = delete;
  bool ok() const { return displaced_ != nullptr; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_.get(); }
  // GetDIBits wants the bitmap out of every DC.
  void Deselect() {
    if (displaced_ != nullptr) SelectObject(dc_, displaced_);
    displaced_ = nullptr;
  }

 private:
  HDC dc_;
  GdiOwned<HBITMAP> bitmap_;
  HGDIOBJ displaced_ = nullptr;
};

// Maps a device context 1:1 onto device pixels for its lifetime.
class DevicePixelMapping {
 public:
  explicit DevicePixelMapping(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
  }
  ~DevicePixelMapping() { RestoreDC(dc_, saved_); }
  DevicePixelMapping(const DevicePixelMapping&) = delete;
  DevicePixelMapping& operator=(const DevicePixelMapping&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace vorlak::gfx
