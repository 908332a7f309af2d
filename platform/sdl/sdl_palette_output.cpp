/*
 * Draws a window's pixels on an X display itself, through Xlib calls looked up at run time in the
 * libX11 that is already loaded. Attach accepts only a window on the default visual. It gives the
 * window the default colour map and makes a GC for it. Draw scales the frame into an XImage whose
 * bytes live in image_, turning each colour into a map cell through CellFor, and then puts the
 * image. CellFor caches one cell for each 15-bit colour, either allocated or, once the map is
 * full, the nearest one Nearest finds in a single read of the whole map.
 */
#include "sdl/sdl_palette_output.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform::sdl {
namespace {

// The Xlib calls the output makes, taken from the Xlib SDL loaded: nothing
// of Xlib is linked into the program.
struct Xlib {
  // Each pointer has the exact type of its Xlib function, so calls through it are checked like
  // direct calls.
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XSetWindowColormap) setWindowColormap = nullptr;
  decltype(&XAllocColor) allocColor = nullptr;
  decltype(&XQueryColors) queryColors = nullptr;
  decltype(&XCreateGC) createGC = nullptr;
  decltype(&XFreeGC) freeGC = nullptr;
  decltype(&XCreateImage) createImage = nullptr;
  decltype(&XPutImage) putImage = nullptr;
  decltype(&XFlush) flush = nullptr;
};

const Xlib* TheXlib() {
  // Looked up once for the whole program; every later call returns the same result, or null.
  static const std::optional<Xlib> xlib = []() -> std::optional<Xlib> {
    // RTLD_NOLOAD gives a handle only when libX11 is already in the process, so no second copy is
    // ever loaded.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return std::nullopt;
    Xlib calls;
    bool found = true;
    // A single missing symbol clears found, and then the output is unavailable as a whole.
    const auto find = [&](auto& call, const char* name) {
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
      found = found && call != nullptr;
    };
    find(calls.getWindowAttributes, "XGetWindowAttributes");
    find(calls.setWindowColormap, "XSetWindowColormap");
    find(calls.allocColor, "XAllocColor");
    find(calls.queryColors, "XQueryColors");
    find(calls.createGC, "XCreateGC");
    find(calls.freeGC, "XFreeGC");
    find(calls.createImage, "XCreateImage");
    find(calls.putImage, "XPutImage");
    find(calls.flush, "XFlush");
    // The reference is kept: the calls stay valid whatever SDL does with
    // its own.
    if (!found) {
      dlclose(library);
      return std::nullopt;
    }
    return calls;
  }();
  return xlib ? &*xlib : nullptr;
}

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<X11Window> X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version in info before it fills the rest.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  return X11Window{info.info.x11.display, info.info.x11.window};
}

std::uint32_t Rgb(unsigned short red, unsigned short green, unsigned short blue) {
  // Keeps the high byte of each 16-bit channel: red 0xFFFF, green 0x8000, blue 0 gives 0xFF8000.
  return std::uint32_t{red} >> 8 << 16 | std::uint32_t{green} >> 8 << 8 | std::uint32_t{blue} >> 8;
}

// A channel cut to 5 bits, as a 16-bit X colour value.
unsigned short Widened(std::uint32_t fiveBits) {
  // Repeats the top bits to make 8, then times 257 fills 16 bits: 31 gives 255 then 65535, and 16
  // gives 132 then 33924.
  const std::uint32_t eight = fiveBits << 3 | fiveBits >> 2;
  return static_cast<unsigned short>(eight * 257);
}

// Sum of squared byte differences: 0xFF0000 against black is 255 squared, 65025.
int Distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

}  // namespace

struct PaletteOutput::Connection {
  const Xlib* xlib = nullptr;
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colours = 0;
  GC gc = nullptr;
  XImage* image = nullptr;

  ~Connection() {
    // The image goes first; the GC is freed only if Attach got that far.
    ForgetImage();
    if (gc != nullptr) xlib->freeGC(display, gc);
  }
  void ForgetImage() {
    if (image == nullptr) return;
    // The bytes belong to image_, so the pointer is cleared before XDestroyImage frees the
    // structure, which would otherwise free them too.
    image->data = nullptr;  // the output's own storage
    XDestroyImage(image);
    image = nullptr;
  }
};

std::optional<std::string> PaletteOutput::OwnVisualOf(SDL_Window* window) {
  const std::optional<X11Window> x11 = X11WindowOf(window);
  if (!x11) return std::nullopt;
  return std::to_string(DefaultVisual(x11->display, DefaultScreen(x11->display))->visualid);
}

std::unique_ptr<PaletteOutput> PaletteOutput::Attach(SDL_Window* window) {
  const std::optional<X11Window> x11 = X11WindowOf(window);
  const Xlib* xlib = TheXlib();
  if (!x11 || xlib == nullptr) return nullptr;
  XWindowAttributes attributes{};
  if (xlib->getWindowAttributes(x11->display, x11->window, &attributes) == 0) return nullptr;
  const int screen = DefaultScreen(x11->display);
  // Only a window on the default visual matches the default colour map; any other gets no output.
  if (attributes.visual != DefaultVisual(x11->display, screen)) return nullptr;
  auto connection = std::make_unique<Connection>();
  connection->xlib = xlib;
  connection->display = x11->display;
  connection->window = x11->window;
  connection->visual = attributes.visual;
  connection->depth = attributes.depth;
  // The colour map every program on the display shares: what the window
  // shows is right whichever map the display has installed.
  connection->colours = DefaultColormap(x11->display, screen);
  xlib->setWindowColormap(x11->display, x11->window, connection->colours);
  connection->gc = xlib->createGC(x11->display, x11->window, 0, nullptr);
  // On failure the connection is destroyed with a null GC, so nothing is freed twice.
  if (connection->gc == nullptr) return nullptr;
  return std::unique_ptr<PaletteOutput>(new PaletteOutput(std::move(connection)));
}

// 32768 empty slots, one for each colour with 5 bits per channel.
PaletteOutput::PaletteOutput(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), cells_(std::size_t{1} << 15) {}

PaletteOutput::~PaletteOutput() = default;

const PaletteOutput::Cell& PaletteOutput::CellFor(std::uint32_t colour) {
  const std::uint32_t red = colour >> 19 & 0x1F;
  const std::uint32_t green = colour >> 11 & 0x1F;
  const std::uint32_t blue = colour >> 3 & 0x1F;
  // 0x00FF8040 gives red 31, green 16 and blue 8, so the index is 31<<10 | 16<<5 | 8, which is
  // 32264.
  std::optional<Cell>& cell = cells_[red << 10 | green << 5 | blue];
  if (cell) return *cell;
  XColor wanted{};
  wanted.red = Widened(red);
  wanted.green = Widened(green);
  wanted.blue = Widened(blue);
  wanted.flags = DoRed | DoGreen | DoBlue;
  const Connection& c = *connection_;
  // On success XAllocColor rewrites wanted with the colour the map really holds, so shown is what
  // the display shows. A failed request is cached as its nearest cell and is never retried.
  if (c.xlib->allocColor(c.display, c.colours, &wanted) != 0) {
    cell = Cell{wanted.pixel, Rgb(wanted.red, wanted.green, wanted.blue)};
  } else {
    cell = Nearest(Rgb(Widened(red), Widened(green), Widened(blue)));
  }
  return *cell;
}

// The map has no cell left for the colour: the nearest of those it has.
PaletteOutput::Cell PaletteOutput::Nearest(std::uint32_t colour) {
  const Connection& c = *connection_;
  if (full_.empty()) {
    // At least one entry, so front() below always exists; entries are numbered 0 to map_entries-1
    // before the query.
    std::vector<XColor> all(static_cast<std::size_t>(std::max(c.visual->map_entries, 1)));
    for (std::size_t i = 0; i < all.size(); ++i) all[i].pixel = i;
    c.xlib->queryColors(c.display, c.colours, all.data(), static_cast<int>(all.size()));
    for (const XColor& known : all) full_.push_back(Cell{known.pixel, Rgb(known.red, known.green, known.blue)});
  }
  Cell best = full_.front();
  for (const Cell& candidate : full_) {
    // The strict comparison keeps the earliest of equally near cells.
    if (Distance(candidate.shown, colour) < Distance(best.shown, colour)) best = candidate;
  }
  return best;
}

bool PaletteOutput::Draw(const std::uint32_t* pixels, int width, int height, const desktop::Placement& placed,
                         int windowWidth, int windowHeight, std::vector<std::uint32_t>* shown) {
  if (width <= 0 || height <= 0 || windowWidth <= 0 || windowHeight <= 0 || placed.width <= 0 || placed.height <= 0)
    return false;
  Connection& c = *connection_;
  // The image and its bytes are remade only when the window's size changes; image_ is
  // bytes_per_line times the height, zeroed.
  if (c.image == nullptr || c.image->width != windowWidth || c.image->height != windowHeight) {
    c.ForgetImage();
    c.image = c.xlib->createImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0, nullptr,
                                  static_cast<unsigned>(windowWidth), static_cast<unsigned>(windowHeight), 32, 0);
    if (c.image == nullptr) return false;
    image_.assign(static_cast<std::size_t>(c.image->bytes_per_line) * windowHeight, 0);
    c.image->data = image_.data();
  }
  if (shown != nullptr) shown->assign(static_cast<std::size_t>(windowWidth) * windowHeight, 0);
  // The screen's column each column of the window shows; -1 on the bars.
  std::vector<int> columns(static_cast<std::size_t>(windowWidth), -1);
  for (int x = std::max(placed.x, 0); x < std::min(placed.x + placed.width, windowWidth); ++x)
    columns[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x - placed.x} * width / placed.width);
  const Cell black = CellFor(0);
  const bool bytes = c.image->bits_per_pixel == 8;
  const std::size_t rowBytes = static_cast<std::size_t>(c.image->bytes_per_line);
  // -2 matches no real row and not -1 either, so the first row is always drawn.
  int lastRow = -2;
  for (int y = 0; y < windowHeight; ++y) {
    const int row = y >= placed.y && y < placed.y + placed.height
                        ? static_cast<int>(std::int64_t{y - placed.y} * height / placed.height)
                        : -1;
    char* line = image_.data() + static_cast<std::size_t>(y) * rowBytes;
    std::uint32_t* shownLine = shown != nullptr ? shown->data() + static_cast<std::size_t>(y) * windowWidth : nullptr;
    // A row scaled up is the one above it again.
    if (row == lastRow) {
      std::memcpy(line, line - rowBytes, rowBytes);
      if (shownLine != nullptr) std::memcpy(shownLine, shownLine - windowWidth, sizeof(std::uint32_t) * windowWidth);
      continue;
    }
    lastRow = row;
    const std::uint32_t* from = row >= 0 ? pixels + static_cast<std::size_t>(row) * width : nullptr;
    for (int x = 0; x < windowWidth; ++x) {
      const int column = columns[static_cast<std::size_t>(x)];
      const Cell& cell = from != nullptr && column >= 0 ? CellFor(from[column]) : black;
      // At 8 bits per pixel each byte is the pixel; other depths go through XPutPixel.
      if (bytes) line[x] = static_cast<char>(cell.pixel);
      else XPutPixel(c.image, x, y, cell.pixel);
      if (shownLine != nullptr) shownLine[x] = cell.shown;
    }
  }
  c.xlib->putImage(c.display, c.window, c.gc, c.image, 0, 0, 0, 0, static_cast<unsigned>(windowWidth),
                   static_cast<unsigned>(windowHeight));
  // Flushing sends the queued image to the server now instead of leaving it in Xlib's buffer.
  c.xlib->flush(c.display);
  return true;
}

}  // namespace platform::sdl
