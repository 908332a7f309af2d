// A small X client for the tests that run the program on an X server of
// their own (DISPLAY names it): it reads what the screen shows and plays the
// user who switches to another window and back. A program of its own, so
// that Xlib's names stay out of the test sources.
//
//   x_desktop_probe snapshot FILE     the whole screen as a binary PPM
//   x_desktop_probe away-and-back MS  another window takes the focus (over
//                                     the whole screen) for MS milliseconds,
//                                     then the program's window gets it back
//
// Exit code 0 when done, 1 when it could not be.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

int AwayAndBack(Display* display, int milliseconds) {
  const Window program = ProgramWindow(display);
  if (program == 0) return 1;
  // The program has the focus first, as when the user was playing.
  XSetInputFocus(display, program, RevertToParent, CurrentTime);
  XSync(display, False);
  usleep(300 * 1000);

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s snapshot FILE | away-and-back MS\n", argv[0]);
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  int result = 1;
  if (std::strcmp(argv[1], "snapshot") == 0) result = Snapshot(display, argv[2]);
  if (std::strcmp(argv[1], "away-and-back") == 0) result = AwayAndBack(display, std::atoi(argv[2]));
  XCloseDisplay(display);
  return result;
}
