/*
 * Starts a private Xvfb server and drives windows on it over two routes that meet at the same
 * display name. Finding a window, focusing, typing and clicking run xdotool as a child process
 * with DISPLAY set; capturing, moving, closing and dropping go through one Xlib connection.
 * Windows pass between the two as plain numeric ids, so an id that xdotool printed can be handed
 * to an Xlib call. When the connection could not be opened, the Xlib methods return an empty or
 * false result, or do nothing.
 */
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace {
// The header keeps the connection as void* so that its users need not include Xlib; this turns it
// back.
Display* asDisplay(void* d) { return static_cast<Display*>(d); }

// An X error (a window gone, a capture of a window off the screen) fails the call, not the test program.
int ignoreError(Display*, XErrorEvent*) { return 0; }
}  // namespace

// server_ and name_ are set together and only after a number was read, so ready() stays false on
// every earlier return.
VirtualDisplay::VirtualDisplay() {
  // Xvfb writes the number it took to descriptor 3 once it accepts connections.
  int ready[2];
  if (pipe(ready) != 0) return;
  BackgroundProcess::Setup setup;
  setup.descriptor3 = ready[1];
  auto server = std::make_unique<BackgroundProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, setup);
  // The parent must give up its own write end: otherwise a server that dies would never cause an
  // end of file, and the loop below would sit out its whole timeout.
  close(ready[1]);
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  // Read byte by byte up to the newline, so "93\n" gives "93" and the name ":93". The 60000 ms
  // limit applies to each byte, not to the whole number.
  char c;
  while (server->started() && poll(&wait, 1, 60000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  if (number.empty()) return;
  server_ = std::move(server);
  name_ = ":" + number;
}

XSession::XSession(const std::string& display) : displayName_(display) {
  display_ = XOpenDisplay(display.c_str());
  // The handler is global to the process, not tied to this connection. Xlib's default one would
  // exit the program.
  XSetErrorHandler(ignoreError);
}

XSession::~XSession() {
  if (display_) XCloseDisplay(asDisplay(display_));
}

// The title goes to xdotool as a regular expression anchored at its start, so characters such as (
// or . in it have their pattern meaning.
unsigned long XSession::waitForWindow(const std::string& title, int timeoutSeconds) {
  const RunResult found = runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title},
                                     {"DISPLAY=" + displayName_}, timeoutSeconds);
  if (found.status != 0) return 0;
  // xdotool prints one id per line and stoul stops at the first newline: of several matches the
  // first is taken.
  return std::stoul(found.out);
}

bool XSession::keys(unsigned long window, const std::vector<std::string>& names) {
  const std::string id = std::to_string(window);
  // On a loaded machine the focus can fail to be taken at the first try: ask again until it is.
  const auto focused = [&] {
    return runCommand({"xdotool", "windowfocus", "--sync", id}, {"DISPLAY=" + displayName_}).status == 0;
  };
  if (!eventually(focused, 30000, 200)) return false;
  // No window is named here, so xdotool types as a keyboard would, into whatever has the focus.
  // That is why the focus must be settled first.
  std::vector<std::string> command{"xdotool", "key", "--delay", "30"};
  command.insert(command.end(), names.begin(), names.end());
  return runCommand(command, {"DISPLAY=" + displayName_}).status == 0;
}

// The coordinates count from the window's top left, and the move and the click share one command
// so that they run in this order.
bool XSession::click(unsigned long window, int x, int y) {
  return runCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                     std::to_string(y), "click", "1"},
                    {"DISPLAY=" + displayName_})
             .status == 0;
}

// Every failure gives an image of width 0 and no pixels; the size is filled in only once the
// server has delivered the picture.
RgbImage XSession::capture(unsigned long window) {
  RgbImage image;
  if (!display_) return image;
  Display* d = asDisplay(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, window, &attributes)) return image;
  XImage* shot = XGetImage(d, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!shot) return image;
  image.width = attributes.width;
  image.height = attributes.height;
  image.rgb.resize(size_t(image.width) * image.height * 3);
  // A TrueColor visual: the masks say where each component is.
  auto shiftOf = [](unsigned long mask) {
    // Counts the zero bits below the mask: 0xff0000 gives 16, 0xff00 gives 8, 0xff gives 0. An
    // empty mask also gives 0 instead of looping forever.
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return shift;
  };
  const int shifts[3] = {shiftOf(shot->red_mask), shiftOf(shot->green_mask), shiftOf(shot->blue_mask)};
  // Pixels stored as 32-bit little-endian words can be read straight from memory on a
  // little-endian host, which spares a call of XGetPixel per pixel. Rows are found by
  // bytes_per_line, as they may be padded.
  const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel =
          direct ? reinterpret_cast<const uint32_t*>(shot->data + size_t(y) * shot->bytes_per_line)[x]
                 : XGetPixel(shot, x, y);
      uint8_t* out = &image.rgb[(size_t(y) * image.width + x) * 3];
      // The cast keeps the low 8 bits, which drops the components above: with shifts 16, 8, 0 the
      // pixel 0x112233 becomes 0x11, 0x22, 0x33.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(pixel >> shifts[c]);
    }
  XDestroyImage(shot);
  return image;
}

void XSession::resize(unsigned long window, int width, int height) {
  // At the top left, so that the whole window stays on the screen and can be captured.
  moveResize(window, 0, 0, width, height);
}

void XSession::moveResize(unsigned long window, int x, int y, int width, int height) {
  if (!display_) return;
  XMoveResizeWindow(asDisplay(display_), window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Waits until the server has processed the request; the program owning the window may still have
  // to react and redraw.
  XSync(asDisplay(display_), False);
}

bool XSession::origin(unsigned long window, int& x, int& y) {
  if (!display_) return false;
  Display* d = asDisplay(display_);
  Window child = 0;
  return XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child) != 0;
}

bool XSession::windowManagerAnnounced() {
  if (!display_) return false;
  Display* d = asDisplay(display_);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns Success, with no items, so the item count decides.
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                                        &items, &after, &data) == Success &&
                     items == 1;
  if (data) XFree(data);
  return found;
}

void XSession::close(unsigned long window) {
  if (!display_) return;
  Display* d = asDisplay(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. It is a
  // request: the program itself decides whether to close.
  XSendEvent(d, window, False, NoEventMask, &event);
  XSync(d, False);
}

namespace {

// One XDND message from `source` to `target`.
void sendXdnd(Display* d, Window target, const char* type, const std::array<long, 5>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = d;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(d, type, False);
  event.xclient.format = 32;
  for (size_t k = 0; k < data.size(); ++k) event.xclient.data.l[k] = data[k];
  XSendEvent(d, target, False, NoEventMask, &event);
  XFlush(d);
}

}  // namespace

// Plays the source side of a drag: own the selection, announce the drag and its position, drop
// once the target has answered, serve the data when asked, and wait for the target to finish. All
// replies arrive at the small source window, which is never mapped.
bool XSession::dropFile(unsigned long window, const std::string& path, int timeoutMs) {
  if (!display_) return false;
  Display* d = asDisplay(display_);
  const Window root = DefaultRootWindow(d);
  const Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom selection = XInternAtom(d, "XdndSelection", False);
  const Atom uriList = XInternAtom(d, "text/uri-list", False);
  const Atom copy = XInternAtom(d, "XdndActionCopy", False);
  // Ownership comes before the first message, because the target may ask for the data as soon as
  // it knows of the drag.
  XSetSelectionOwner(d, selection, source, CurrentTime);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, window, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  // XdndPosition carries root coordinates, so the window's middle is translated first.
  XTranslateCoordinates(d, window, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);
  const long from = long(source);
  // The protocol version, 5, sits in the top byte. The low bit stays 0, meaning that the types
  // offered are listed in the message itself.
  sendXdnd(d, window, "XdndEnter", {from, 5L << 24, long(uriList), 0, 0});
  // x goes in the upper 16 bits and y in the lower: 300, 200 becomes 300 * 65536 + 200 = 19661000.
  sendXdnd(d, window, "XdndPosition", {from, 0, long(x) << 16 | y, CurrentTime, long(copy)});
  const std::string uri = "file://" + path + "\r\n";
  bool dropped = false, finished = false;
  const bool done = eventually([&] {
    // XPending keeps XNextEvent from blocking, so that the timeout still holds when the target
    // stays silent.
    while (XPending(d)) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == ClientMessage) {
        char* name = XGetAtomName(d, event.xclient.message_type);
        const std::string type = name ? name : "";
        if (name) XFree(name);
        // The target may send several statuses; the flag keeps it to one drop.
        if (type == "XdndStatus" && !dropped) {
          sendXdnd(d, window, "XdndDrop", {from, 0, CurrentTime, 0, 0});
          dropped = true;
        } else if (type == "XdndFinished") {
          finished = true;
        }
      } else if (event.type == SelectionRequest) {
        // the window asks for the dragged data: the file as a URI
        const XSelectionRequestEvent& request = event.xselectionrequest;
        // The data must be on the requestor's property before the SelectionNotify below tells it
        // to read there.
        XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = request.property;
        reply.xselection.time = request.time;
        XSendEvent(d, request.requestor, False, NoEventMask, &reply);
        XFlush(d);
      }
    }
    return finished;
  }, timeoutMs, 20);
  XDestroyWindow(d, source);
  XFlush(d);
  return done;
}

std::string XSession::title(unsigned long window) {
  if (!display_) return {};
  char* name = nullptr;
  if (!XFetchName(asDisplay(display_), window, &name) || !name) return {};
  std::string title = name;
  XFree(name);
  return title;
}

// Built at the first call and kept, so later changes of the environment are not seen. Options
// already set come first and these are appended after a colon: "a=1" becomes
// "a=1:fast_unwind_on_malloc=0". The slower unwinder gives fuller stacks through system libraries,
// which the suppressions need to match.
const std::vector<std::string>& windowLeakCheckSettings() {
  static const std::vector<std::string> settings = [] {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const char* lsan = std::getenv("LSAN_OPTIONS");
    return std::vector<std::string>{
        std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "fast_unwind_on_malloc=0",
        std::string("LSAN_OPTIONS=") + (lsan ? std::string(lsan) + ":" : "") + "print_suppressions=0:suppressions=" +
            LUMIVO_SOURCE_DIR + "/tests/e2e/window/lsan_suppressions.txt"};
  }();
  return settings;
}
