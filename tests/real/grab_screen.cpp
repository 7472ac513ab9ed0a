// Saves the whole X screen as a PNG, so a test of the real game can keep a picture of what
// the player sees, overlays included (the game's own F11 screenshot is taken before them).
//   grab_screen OUTPUT.png      (the screen of $DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <fstream>

#include "platform/image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grab_screen OUTPUT.png\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "grab_screen: no X display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "grab_screen: could not read the screen\n");
    XCloseDisplay(display);
    return 1;
  }
  platform::Pixmap pixels;
  pixels.width = attributes.width;
  pixels.height = attributes.height;
  pixels.rgba.resize(static_cast<size_t>(pixels.width) * pixels.height * 4);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      // Xvfb's 24-bit screens keep red, green and blue in 0xff0000, 0xff00 and 0xff.
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* out = pixels.Pixel(x, y);
      out[0] = static_cast<uint8_t>((p & image->red_mask) >> 16);
      out[1] = static_cast<uint8_t>((p & image->green_mask) >> 8);
      out[2] = static_cast<uint8_t>(p & image->blue_mask);
      out[3] = 255;
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  const std::vector<uint8_t> png = platform::EncodePng(pixels, 6);
  std::ofstream file(argv[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return file && !png.empty() ? 0 : 1;
}
