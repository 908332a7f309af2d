// Following the system palette of a 256-colour palette screen: when it may
// have changed, it is read again; when it did change (or a client changed
// which entries colour matching leaves out), the inverse colour table is
// rebuilt and the palette sequence number moves on, so that every user of
// a colour translation rebuilds its own before the next frame.
#pragma once

#include <cstdint>

namespace movielib::imaging {

// The palette sequence number, after the rebuild when one was due. A client
// with palette tracking off gets the number unchanged.
std::uint16_t UpdatePaletteTranslation();
// Told by the library's window hook when the system palette changed.
void NoteSystemPaletteChanged();
// For the calling client and an index of 0 to 255, keeps bit 0x04 of
// `flags`: a marked entry is left out of colour matching. Nothing for a
// thread that is no client.
void SetPaletteEntryReserved(int index, std::uint32_t flags);
// Palette tracking on or off for the calling client.
void SetPaletteTracking(bool on);

}  // namespace movielib::imaging
