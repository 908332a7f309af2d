// The outside bitmap codecs named in the settings, their libraries loaded
// and their entry points found.
#pragma once

#include <cstdint>

#include "gfx/bitmap/bitmap_codec_entry.h"
#include "gfx/gfx.h"
#include "win/kernel.h"

namespace vorlak::gfx {

// A loaded library, freed when the owner goes.
class CodecLibrary {
 public:
  CodecLibrary() = default;
  explicit CodecLibrary(HMODULE module) : module_(module) {}
  ~CodecLibrary() { Free(); }
  CodecLibrary(CodecLibrary&& other) noexcept : module_(other.module_) { other.module_ = nullptr; }
  CodecLibrary& operator=(CodecLibrary&& other) noexcept {
    if (this != &other) {
      Free();
      module_ = other.module_;
      other.module_ = nullptr;
    }
    return *this;
  }
  CodecLibrary(const CodecLibrary&) = delete;
  CodecLibrary& operator=(const CodecLibrary&) = delete;

  HMODULE get() const { return module_; }

 private:
  void Free() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }
  HMODULE module_ = nullptr;
};

struct CodecRecord {
  GfxCodecEntry info{};  // tag zero-padded over its 8 characters
  CodecLibrary library;
  GfxXDecProc decode = nullptr;
};

// Reads section "Graphics.Decompressors": one key per codec tag (at most 8
// characters), its value a library name, separators (',', ';' or ':') and
// an optional user value in C notation. Each library is loaded by its name,
// else relative to the engine's system directory, and kept when it exports
// the decoder entry. Keys too long, without a library name, whose library
// does not load or has no entry are skipped.
void LoadCodecList();

// The codec answering an 8-character tag from a bitmap record, or null.
const CodecRecord* FindCodec(const char* tag);

}  // namespace vorlak::gfx
