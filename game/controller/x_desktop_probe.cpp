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

namespace {

int Snapshot(Display* display, const char* path) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    XDestroyImage(image);
    return 1;
  }
  std::fprintf(file, "P6\n%d %d\n255\n", attributes.width, attributes.height);
  const unsigned long red = image->red_mask;
  const unsigned long green = image->green_mask;
  const unsigned long blue = image->blue_mask;
  // The channel's value scaled to 8 bits, whatever its mask.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / top);
  };
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(channel(pixel, red)),
                                    static_cast<unsigned char>(channel(pixel, green)),
                                    static_cast<unsigned char>(channel(pixel, blue))};
      std::fwrite(rgb, 1, 3, file);
    }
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || ((std::strcmp(argv[1], "move-to") == 0 || std::strcmp(argv[1], "click") == 0) && argc < 4)) {
    std::fprintf(stderr,
                 "usage: %s snapshot FILE | away-and-back MS [SETTLE] | move-to X Y | click X Y | top-edge-click X | "
                 "cursor FILE | window FILE\n",
                 argv[0]);
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  int result = 1;
  if (std::strcmp(argv[1], "snapshot") == 0) result = Snapshot(display, argv[2]);
  if (std::strcmp(argv[1], "away-and-back") == 0) {
    result = AwayAndBack(display, std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 300);
  }
  if (std::strcmp(argv[1], "move-to") == 0) result = MoveTo(display, std::atoi(argv[2]), std::atoi(argv[3]));
  if (std::strcmp(argv[1], "click") == 0) result = ClickAt(display, std::atoi(argv[2]), std::atoi(argv[3]));
  if (std::strcmp(argv[1], "top-edge-click") == 0) result = TopEdgeClick(display, std::atoi(argv[2]));
  if (std::strcmp(argv[1], "cursor") == 0) result = PointerPicture(display, argv[2]);
  if (std::strcmp(argv[1], "window") == 0) result = WindowPlace(display, argv[2]);
  XCloseDisplay(display);
  return result;
}
