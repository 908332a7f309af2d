// The list of external bitmap codecs named in the settings.
#pragma once

namespace vorlak::gfx {

// Reads section "Graphics.Decompressors": one key per codec tag (at most 8
// characters), its value a library name, separators (',', ';' or ':') and
// an optional user value in C notation. Keys too long or without a library
// name are skipped.
void LoadCodecList();

}  // namespace vorlak::gfx
