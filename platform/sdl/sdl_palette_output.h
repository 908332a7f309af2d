// The screen on an X display whose pixels SDL draws in no format of (a
// display of 256 colours or fewer): SDL makes the window and reports what
// happens to it as everywhere, and the layer draws its pixels itself, in
// colours taken from the display's own colour map as every program on such
// a display does, so that they show right beside the other programs'.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_driver.h"

namespace platform::sdl {

class PaletteOutput {
 public:
  // For a window SDL made on an X display: the id of the display's own
  // visual, which the window is to be made again with (the visual SDL
  // picks by itself does not show through the display's colour map); none
  // when the window is on no X display.
  static std::optional<std::string> OwnVisualOf(SDL_Window* window);
  // Draws in the window from now on, when it was made with the display's
  // own visual; null when it cannot.
  static std::unique_ptr<PaletteOutput> Attach(SDL_Window* window);

  ~PaletteOutput();
  PaletteOutput(const PaletteOutput&) = delete;
  PaletteOutput& operator=(const PaletteOutput&) = delete;

  // Draws the screen's pixels (0x00RRGGBB, width x height) at the placement
  // in the window of that size, black around it; with shown, also what the
  // window shows now (0x00RRGGBB, the window's size), for a test that
  // asked. False when it could not.
  bool Draw(const std::uint32_t* pixels, int width, int height, const desktop::Placement& placed, int windowWidth,
            int windowHeight, std::vector<std::uint32_t>* shown);

 private:
  struct Connection;
  explicit PaletteOutput(std::unique_ptr<Connection> connection);

  // The display's pixel for the colour, and the colour it shows.
  struct Cell {
    unsigned long pixel = 0;
    std::uint32_t shown = 0;
  };
  const Cell& CellFor(std::uint32_t colour);
  Cell Nearest(std::uint32_t colour);

  std::unique_ptr<Connection> connection_;
  // By colour cut to 5 bits a channel: the colours asked for stay few
  // (a box's text, smoothed, asks for many nearly equal greys).
  std::vector<std::optional<Cell>> cells_;
  // Every cell of a colour map that had none left, read once.
  std::vector<Cell> full_;
  std::vector<char> image_;
};

}  // namespace platform::sdl
