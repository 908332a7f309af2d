// A small X client for the tests that run the program on an X server of
// their own (DISPLAY names it): it reads what the screen shows and plays the
// user who switches to another window and back. A program of its own, so
// that Xlib's names stay out of the test sources.
//
//   x_desktop_probe snapshot FILE     the whole screen as a binary PPM
//   x_desktop_probe away-and-back MS [SETTLE]
//                                     the program's window has the focus for
//                                     SETTLE milliseconds (300), then another
//                                     window takes it (over the whole screen)
//                                     for MS milliseconds, then the program's
//                                     window gets it back
//   x_desktop_probe move-to X Y       the pointer goes to the screen point
//   x_desktop_probe click X Y         the pointer goes there and clicks
//   x_desktop_probe top-edge-click X  the pointer pushed up from the screen's
//                                     middle in column X until it stops at
//                                     the top edge, and a click there (exit
//                                     code 2 when it stopped elsewhere)
//   x_desktop_probe cursor FILE       the pointer's picture as it shows now:
//                                     "WIDTH HEIGHT HOTX HOTY" in FILE
//   x_desktop_probe window FILE       where the program's window lies on the
//                                     screen: "X Y WIDTH HEIGHT" in FILE
//   x_desktop_probe place X Y WIDTH HEIGHT
//                                     the program's window moved there and
//                                     resized, as the player drags its frame
//   x_desktop_probe away MS FILE      a small window in the screen's corner
//                                     takes the focus until the screen has
//                                     changed and then stood still (three
//                                     looks alike), at most MS milliseconds;
//                                     the screen as it then shows goes to
//                                     FILE (a PPM) before the window goes,
//                                     leaving the focus to no window
//   x_desktop_probe click-away X Y AFTER MS
//                                     a click at the point, and AFTER
//                                     milliseconds later a small window in
//                                     the screen's corner takes the focus
//                                     for MS milliseconds, then goes,
//                                     leaving the focus to no window
//   x_desktop_probe focus-click X Y   the program's window gets the focus
//                                     and a click at the point, as a window
//                                     manager gives a click on a window in
//                                     the background
//   x_desktop_probe focus             the program's window gets the focus
//   x_desktop_probe key KEY...        each key (an X key name: Tab, n,
//                                     Return...) pressed and let go
//   x_desktop_probe close             the program's window is asked to close
//                                     as a window manager asks
//
// A snapshot gives the colours the screen shows, whatever its visual: on a
// display of 256 colours, those its pixels stand for in the colour map the
// server has installed.
//
// The pointer and its button are the server's own (its test extension), so
// the program gets them as it gets the player's. Exit code 0 when done, 1
// when it could not be.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The colour a pixel of the screen shows, as 0xRRGGBB.
class ScreenColours {
 public:
  ScreenColours(Display* display, const XImage& image)
      : display_(display), red_(image.red_mask), green_(image.green_mask), blue_(image.blue_mask) {
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    direct_ = visual->c_class == TrueColor || visual->c_class == DirectColor;
    if (direct_) return;
    // The colour map the screen shows its pixels through.
    int count = 0;
    Colormap* installed = XListInstalledColormaps(display, DefaultRootWindow(display), &count);
    map_ = count > 0 ? installed[0] : DefaultColormap(display, DefaultScreen(display));
    if (installed != nullptr) XFree(installed);
  }

  unsigned long Of(unsigned long pixel) {
    if (direct_) return red_.Of(pixel) << 16 | green_.Of(pixel) << 8 | blue_.Of(pixel);
    if (const auto known = known_.find(pixel); known != known_.end()) return known->second;
    XColor colour{};
    colour.pixel = pixel;
    XQueryColor(display_, map_, &colour);
    const unsigned long rgb = static_cast<unsigned long>(colour.red >> 8) << 16 |
                              static_cast<unsigned long>(colour.green >> 8) << 8 | (colour.blue >> 8);
    known_.emplace(pixel, rgb);
    return rgb;
  }

 private:
  // A channel of a pixel, its place in the pixel found once for the
  // millions of pixels of a screen.
  class Channel {
   public:
    explicit Channel(unsigned long mask) : mask_(mask) {
      if (mask == 0) return;
      while (((mask >> shift_) & 1) == 0) ++shift_;
      top_ = mask >> shift_;
    }
    // Its value scaled to 8 bits, whatever its mask.
    unsigned long Of(unsigned long pixel) const { return mask_ == 0 ? 0 : ((pixel & mask_) >> shift_) * 255 / top_; }

   private:
    unsigned long mask_;
    int shift_ = 0;
    unsigned long top_ = 1;
  };

  Display* display_;
  bool direct_ = true;
  Channel red_, green_, blue_;
  Colormap map_ = 0;
  std::unordered_map<unsigned long, unsigned long> known_;
};

// The whole screen as the server holds it; null when it cannot be read.
XImage* ScreenImage(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  return XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
}

// The screen's pixels as bytes, for telling one look from another.
std::vector<char> ScreenBytes(Display* display) {
  XImage* image = ScreenImage(display);
  if (image == nullptr) return {};
  std::vector<char> bytes(image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return bytes;
}

int Snapshot(Display* display, const char* path) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = ScreenImage(display);
  if (image == nullptr) return 1;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    XDestroyImage(image);
    return 1;
  }
  std::fprintf(file, "P6\n%d %d\n255\n", attributes.width, attributes.height);
  ScreenColours colours(display, *image);
  // A row at a time: the tests read many screens of a couple of million
  // pixels while the program they watch runs beside them.
  std::vector<unsigned char> row(static_cast<std::size_t>(attributes.width) * 3);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long rgb = colours.Of(XGetPixel(image, x, y));
      row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(rgb >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(rgb >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(rgb);
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  std::fclose(file);
  XDestroyImage(image);
  return 0;
}

// The program's window: the topmost window shown on the screen.
Window ProgramWindow(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = count; i-- > 0 && found == 0;) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
        attributes.c_class == InputOutput) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

int AwayAndBack(Display* display, int milliseconds, int settleMilliseconds) {
  const Window program = ProgramWindow(display);
  if (program == 0) return 1;
  // The program has the focus first, as when the user was playing.
  XSetInputFocus(display, program, RevertToParent, CurrentTime);
  XSync(display, False);
  usleep(static_cast<useconds_t>(settleMilliseconds) * 1000);

  const int screen = DefaultScreen(display);
  const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                           static_cast<unsigned>(DisplayWidth(display, screen)),
                                           static_cast<unsigned>(DisplayHeight(display, screen)), 0,
                                           WhitePixel(display, screen), WhitePixel(display, screen));
  XSelectInput(display, other, ExposureMask);
  XMapRaised(display, other);
  XSync(display, False);
  XSetInputFocus(display, other, RevertToParent, CurrentTime);
  XSync(display, False);
  usleep(static_cast<useconds_t>(milliseconds) * 1000);

  XDestroyWindow(display, other);
  XSetInputFocus(display, program, RevertToParent, CurrentTime);
  XSync(display, False);
  return 0;
}

int WindowPlace(Display* display, const char* path) {
  const Window program = ProgramWindow(display);
  if (program == 0) return 1;
  XWindowAttributes attributes{};
  int x = 0;
  int y = 0;
  Window child = 0;
  if (XGetWindowAttributes(display, program, &attributes) == 0 ||
      XTranslateCoordinates(display, program, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0) {
    return 1;
  }
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return 1;
  std::fprintf(file, "%d %d %d %d\n", x, y, attributes.width, attributes.height);
  std::fclose(file);
  return 0;
}

int PlaceWindow(Display* display, int x, int y, int width, int height) {
  const Window program = ProgramWindow(display);
  if (program == 0 || width <= 0 || height <= 0) return 1;
  XMoveResizeWindow(display, program, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
  return 0;
}

bool HasTestExtension(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
}

int MoveTo(Display* display, int x, int y) {
  if (!HasTestExtension(display)) return 1;
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
  return 0;
}

void ClickHere(Display* display) {
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

int ClickAt(Display* display, int x, int y) {
  if (MoveTo(display, x, y) != 0) return 1;
  ClickHere(display);
  return 0;
}

int TopEdgeClick(Display* display, int x) {
  if (!HasTestExtension(display)) return 1;
  const int height = DisplayHeight(display, DefaultScreen(display));
  XTestFakeMotionEvent(display, -1, x, height / 2, CurrentTime);
  // Pushed far beyond the edge: the server stops it there.
  XTestFakeRelativeMotionEvent(display, 0, -4 * height, CurrentTime);
  XSync(display, False);
  usleep(100 * 1000);
  Window root = 0, child = 0;
  int atX = 0, atY = 0, inX = 0, inY = 0;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &atX, &atY, &inX, &inY, &mask);
  ClickHere(display);
  return atY == 0 ? 0 : 2;
}

// A small window of the probe's own in the screen's corner, shown while it
// lives; when it goes, no window has the focus.
class CornerWindow {
 public:
  explicit CornerWindow(Display* display) : display_(display) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    window_ = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
  }
  ~CornerWindow() {
    XDestroyWindow(display_, window_);
    XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    XSync(display_, False);
  }
  CornerWindow(const CornerWindow&) = delete;
  CornerWindow& operator=(const CornerWindow&) = delete;

  void TakeFocus() {
    XSetInputFocus(display_, window_, RevertToNone, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_ = 0;
};

int Away(Display* display, int milliseconds, const char* path) {
  if (ProgramWindow(display) == 0) return 1;
  CornerWindow other(display);
  const std::vector<char> before = ScreenBytes(display);
  other.TakeFocus();
  // The program changes its screen as it goes (its mode, its windows drawn
  // again), later on a loaded machine: the look waits for that and for the
  // screen to stand still, within the bound.
  constexpr int kLookMs = 150;
  std::vector<char> last;
  int alike = 0;
  bool changed = false;
  for (int waited = 0; waited < milliseconds && !(changed && alike >= 2); waited += kLookMs) {
    usleep(kLookMs * 1000);
    std::vector<char> now = ScreenBytes(display);
    changed = changed || now != before;
    alike = now == last ? alike + 1 : 0;
    last = std::move(now);
  }
  return Snapshot(display, path);
}

// The player clicks and switches to another window at once: the corner
// window is made before the click, so that nothing but the wait lies
// between the two.
int ClickAway(Display* display, int x, int y, int afterMilliseconds, int milliseconds) {
  if (ProgramWindow(display) == 0) return 1;
  CornerWindow other(display);
  if (ClickAt(display, x, y) != 0) return 1;
  usleep(static_cast<useconds_t>(afterMilliseconds) * 1000);
  other.TakeFocus();
  usleep(static_cast<useconds_t>(milliseconds) * 1000);
  return 0;
}

int FocusClick(Display* display, int x, int y) {
  const Window program = ProgramWindow(display);
  if (program == 0 || !HasTestExtension(display)) return 1;
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSetInputFocus(display, program, RevertToParent, CurrentTime);
  ClickHere(display);
  return 0;
}

int Focus(Display* display) {
  const Window program = ProgramWindow(display);
  if (program == 0) return 1;
  XSetInputFocus(display, program, RevertToParent, CurrentTime);
  XSync(display, False);
  return 0;
}

int Keys(Display* display, int count, char** names) {
  if (!HasTestExtension(display)) return 1;
  for (int i = 0; i < count; ++i) {
    const KeySym symbol = XStringToKeysym(names[i]);
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0) return 1;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    usleep(50 * 1000);
  }
  return 0;
}

int AskToClose(Display* display) {
  const Window program = ProgramWindow(display);
  if (program == 0) return 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = program;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, program, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

int PointerPicture(Display* display, const char* path) {
  int event = 0, error = 0;
  if (XFixesQueryExtension(display, &event, &error) == 0) return 1;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return 1;
  FILE* file = std::fopen(path, "w");
  if (file != nullptr) {
    std::fprintf(file, "%d %d %d %d\n", image->width, image->height, image->xhot, image->yhot);
    std::fclose(file);
  }
  XFree(image);
  return file != nullptr ? 0 : 1;
}

// Each command: its name, the least number of words after it, and what it
// does with them.
struct Command {
  const char* name;
  int words;
  int (*run)(Display* display, int count, char** words);
};
constexpr Command kCommands[] = {
    {"snapshot", 1, [](Display* d, int, char** w) { return Snapshot(d, w[0]); }},
    {"away-and-back", 1,
     [](Display* d, int count, char** w) {
       return AwayAndBack(d, std::atoi(w[0]), count > 1 ? std::atoi(w[1]) : 300);
     }},
    {"move-to", 2, [](Display* d, int, char** w) { return MoveTo(d, std::atoi(w[0]), std::atoi(w[1])); }},
    {"click", 2, [](Display* d, int, char** w) { return ClickAt(d, std::atoi(w[0]), std::atoi(w[1])); }},
    {"top-edge-click", 1, [](Display* d, int, char** w) { return TopEdgeClick(d, std::atoi(w[0])); }},
    {"cursor", 1, [](Display* d, int, char** w) { return PointerPicture(d, w[0]); }},
    {"window", 1, [](Display* d, int, char** w) { return WindowPlace(d, w[0]); }},
    {"place", 4,
     [](Display* d, int, char** w) {
       return PlaceWindow(d, std::atoi(w[0]), std::atoi(w[1]), std::atoi(w[2]), std::atoi(w[3]));
     }},
    {"away", 2, [](Display* d, int, char** w) { return Away(d, std::atoi(w[0]), w[1]); }},
    {"click-away", 4,
     [](Display* d, int, char** w) {
       return ClickAway(d, std::atoi(w[0]), std::atoi(w[1]), std::atoi(w[2]), std::atoi(w[3]));
     }},
    {"focus", 0, [](Display* d, int, char**) { return Focus(d); }},
    {"focus-click", 2, [](Display* d, int, char** w) { return FocusClick(d, std::atoi(w[0]), std::atoi(w[1])); }},
    {"key", 1, [](Display* d, int count, char** w) { return Keys(d, count, w); }},
    {"close", 0, [](Display* d, int, char**) { return AskToClose(d); }},
};

}  // namespace

int main(int argc, char** argv) {
  const Command* command = nullptr;
  for (const Command& each : kCommands) {
    if (argc >= 2 && std::strcmp(argv[1], each.name) == 0 && argc - 2 >= each.words) command = &each;
  }
  if (command == nullptr) {
    std::fprintf(stderr,
                 "usage: %s snapshot FILE | away-and-back MS [SETTLE] | move-to X Y | click X Y | top-edge-click X | "
                 "cursor FILE | window FILE | place X Y WIDTH HEIGHT | away MS FILE | click-away X Y AFTER MS | focus | "
                 "focus-click X Y | key KEY... | close\n",
                 argv[0]);
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  const int result = command->run(display, argc - 2, argv + 2);
  XCloseDisplay(display);
  return result;
}
