/*
 * Carries calls between the C++ program and the JavaScript object window.lumivoPage. Each function
 * of machine::web hands its work to a small JavaScript body above it, where pointers arrive as
 * byte offsets into the program's memory. Data goes over either as a copy (slice, UTF8ToString) or
 * as a view that reads that memory directly. The page answers through return values, through
 * awaited promises that suspend the program, or by writing into a word whose address the program
 * gave it.
 */
#include "machine/web/page_bridge.h"

#include <emscripten.h>

#include "machine/look/crt_settings.h"

// The page's side lives in window.lumivoPage (web/lumivo-page.js).
EM_JS(int, lumivo_page_argument_count, (), { return window.lumivoPage.arguments.length; });
// Counts UTF-8 bytes, not JavaScript characters: "é" has length 1 there but size 2 here.
EM_JS(int, lumivo_page_argument_size, (int index), { return lengthBytesUTF8(window.lumivoPage.arguments[index]); });
// The limit given to stringToUTF8 includes the closing NUL, so out needs size + 1 bytes; with size
// alone the last character would be cut off.
EM_JS(void, lumivo_copy_page_argument, (int index, char* out, int size), {
  stringToUTF8(window.lumivoPage.arguments[index], out, size + 1);
});
EM_JS(double, lumivo_page_millis, (), { return performance.now(); });
// The C++ call stack is suspended until the promise resolves, and the value returned is the
// timestamp the browser passes to the frame's callback. Page code can run in the meantime and
// change the words offered to it.
EM_ASYNC_JS(double, lumivo_await_animation_frame, (), {
  return await new Promise(resolve => requestAnimationFrame(resolve));
});
EM_ASYNC_JS(void, lumivo_await_next_task, (), { await window.lumivoPage.nextTask(); });
EM_ASYNC_JS(void, lumivo_await_millis, (double millis), {
  await new Promise(resolve => setTimeout(resolve, millis));
});
EM_ASYNC_JS(double, lumivo_await_page_event, (double millis), { return await window.lumivoPage.idle(millis); });
EM_JS(unsigned, lumivo_animation_frames_seen, (), { return window.lumivoPage.animationFrames; });
EM_JS(int, lumivo_take_page_key, (), { return window.lumivoPage.takeKey(); });
// The array is a view of the program's memory, not a copy. It holds this picture only until the
// caller reuses the buffer, and it becomes unusable if the memory grows, so the page has to use or
// copy it during the call.
EM_JS(void, lumivo_show_picture, (const uint32_t* rgba, int width, int height), {
  window.lumivoPage.showPicture(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});
EM_JS(int, lumivo_page_shows_crt, (), { return window.lumivoPage.showsCrt() ? 1 : 0; });
EM_JS(void, lumivo_show_glow,
      (const uint32_t* rgba, int width, int height, float lines, float spotSigma, float lineSigma, float glowStrength,
       float maskDim, float gain), {
  window.lumivoPage.showGlow(new Uint8Array(HEAPU8.buffer, rgba, width * height * 4), width, height, {
    lines: lines, spotSigma: spotSigma, lineSigma: lineSigma, glowStrength: glowStrength, maskDim: maskDim, gain: gain
  });
});
// Everything is copied, so the caller may free its buffers after the call. Both objects share the
// one copy of the pixels. The DAC is 256 colours of three bytes, 768 in all, while the palette has
// only paletteSize colours. A null text arrives as 0 and becomes null.
EM_JS(void, lumivo_keep_shot,
      (const char* name, const uint8_t* pixels, int width, int height, const uint8_t* palette, int paletteSize,
       uint32_t perUnitX, uint32_t perUnitY, const uint8_t* dac, const char* text), {
  const indices = HEAPU8.slice(pixels, pixels + width * height);
  window.lumivoPage.keepShot(UTF8ToString(name), {
    width: width,
    height: height,
    indices: indices,
    dac: HEAPU8.slice(dac, dac + 768),
    text: text ? UTF8ToString(text) : null
  }, {
    width: width,
    height: height,
    pixels: indices,
    palette: HEAPU8.slice(palette, palette + paletteSize * 3),
    pixelsPerUnitX: perUnitX >>> 0,
    pixelsPerUnitY: perUnitY >>> 0
  });
});
EM_JS(void, lumivo_keep_xray, (const char* name, const char* json, const uint8_t* bins, int size), {
  window.lumivoPage.keepXray(UTF8ToString(name), UTF8ToString(json), HEAPU8.slice(bins, bins + size));
});
// The callback keeps the address, so the word must outlive the page's use of it. HEAP32 counts in
// 32-bit words: address 4096 is index 1024. The word is written before wake, so a program that
// wakes finds the request there. Names are split at commas and so can't contain one.
EM_JS(void, lumivo_offer_xray_views, (const char* names, int* wanted), {
  window.lumivoPage.offerXrayViews(UTF8ToString(names).split(','), view => {
    HEAP32[wanted >> 2] = view;
    window.lumivoPage.wake();
  });
});
EM_JS(void, lumivo_show_xray_view, (int view, const uint32_t* rgba, int width, int height), {
  window.lumivoPage.showXrayView(view, new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});
EM_JS(int, lumivo_screenshot_wanted, (), { return window.lumivoPage.screenshotWanted() ? 1 : 0; });
// A uint32_t reaches JavaScript as a signed number, and >>> 0 makes it unsigned again: 0xFFFFFFFF
// would otherwise read as -1.
EM_JS(void, lumivo_give_screenshot,
      (const uint8_t* pixels, int width, int height, const uint8_t* palette, int paletteSize, uint32_t perUnitX,
       uint32_t perUnitY), {
  window.lumivoPage.saveScreenshot({
    width: width,
    height: height,
    pixels: HEAPU8.slice(pixels, pixels + width * height),
    palette: HEAPU8.slice(palette, palette + paletteSize * 3),
    pixelsPerUnitX: perUnitX >>> 0,
    pixelsPerUnitY: perUnitY >>> 0
  });
});
// Nothing is copied now: each call of the function given to the page copies the 320 x 200 pixels
// and the DAC as they are at that moment. Both pointers must therefore stay valid for as long as
// the page may ask.
EM_JS(void, lumivo_offer_screen, (const uint8_t* videoMemory, const uint8_t* dac), {
  window.lumivoPage.offerScreen(() => ({
    indices: HEAPU8.slice(videoMemory, videoMemory + 64000),
    dac: HEAPU8.slice(dac, dac + 768)
  }));
});
EM_JS(void, lumivo_announce_state, (const char* state, int status), {
  window.lumivoPage.announceState(UTF8ToString(state), status);
});
EM_JS(void, lumivo_announce_activity, (const char* activity), {
  window.lumivoPage.announceActivity(UTF8ToString(activity));
});
EM_JS(void, lumivo_count_loop_pass, (), { window.lumivoPage.countLoopPass(); });
EM_JS(void, lumivo_show_view, (const char* text), { window.lumivoPage.showView(UTF8ToString(text)); });
// Works as the X-ray word does: the address is kept, and the request is written before the program
// is woken.
EM_JS(void, lumivo_offer_gif_recording, (int* wanted), {
  window.lumivoPage.offerGifRecording(request => {
    HEAP32[wanted >> 2] = request;
    window.lumivoPage.wake();
  });
});
// Size 0 hands over null, so the page can tell a recording that failed from a file.
EM_JS(void, lumivo_give_recording, (const uint8_t* bytes, int size), {
  window.lumivoPage.giveRecording(size > 0 ? HEAPU8.slice(bytes, bytes + size) : null);
});
// One picture stands for count equal frames, so a still screen is sent once. The frame numbers are
// doubles, which reach JavaScript as plain numbers and are exact for whole numbers up to 2^53.
EM_JS(void, lumivo_give_video_frames, (const uint32_t* rgba, int width, int height, double first, double count), {
  window.lumivoPage.giveVideoFrames(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height, first,
                                    count);
});
EM_JS(void, lumivo_end_video, (double frames), { window.lumivoPage.endVideo(frames); });

namespace machine::web {

// Each argument is measured first and then copied. The length comes from the measured size and not
// from a search for a NUL, so a NUL inside an argument is kept.
std::vector<std::string> pageArguments() {
  std::vector<std::string> arguments(static_cast<size_t>(lumivo_page_argument_count()));
  for (size_t i = 0; i < arguments.size(); ++i) {
    const int index = static_cast<int>(i);
    const int size = lumivo_page_argument_size(index);
    std::string text(static_cast<size_t>(size) + 1, '\0');  // room for the NUL the copy ends with
    lumivo_copy_page_argument(index, text.data(), size);
    // Drops the closing NUL again: "é" was copied into 3 bytes and keeps 2.
    text.resize(static_cast<size_t>(size));
    arguments[i] = std::move(text);
  }
  return arguments;
}

double pageMillis() { return lumivo_page_millis(); }
double awaitAnimationFrame() { return lumivo_await_animation_frame(); }
void awaitNextTask() { lumivo_await_next_task(); }
void awaitMillis(double millis) { lumivo_await_millis(millis); }
double awaitPageEvent(double millis) { return lumivo_await_page_event(millis); }
unsigned animationFramesSeen() { return lumivo_animation_frames_seen(); }
int takePageKey() { return lumivo_take_page_key(); }
void showPicture(const uint32_t* rgba, int width, int height) { lumivo_show_picture(rgba, width, height); }
bool pageShowsCrt() { return lumivo_page_shows_crt() != 0; }
void showGlow(const uint32_t* rgba, int width, int height) {
  // The order must match the parameters of lumivo_show_glow; all six are floats, so the compiler
  // would accept two of them swapped.
  lumivo_show_glow(rgba, width, height, kCrt.lines, kCrt.spotSigma, kCrt.lineSigma, kCrt.glowStrength, kCrt.maskDim,
                   kCrt.gain);
}
void keepShot(const char* name, const uint8_t* pixels, int width, int height, const uint8_t* palette, int paletteSize,
              uint32_t pixelsPerUnitX, uint32_t pixelsPerUnitY, const uint8_t* dac, const char* text) {
  lumivo_keep_shot(name, pixels, width, height, palette, paletteSize, pixelsPerUnitX, pixelsPerUnitY, dac, text);
}
void keepXray(const char* name, const char* json, const uint8_t* bins, int size) {
  lumivo_keep_xray(name, json, bins, size);
}
void offerXrayViews(const char* names, int* wanted) { lumivo_offer_xray_views(names, wanted); }
void showXrayView(int view, const uint32_t* rgba, int width, int height) {
  lumivo_show_xray_view(view, rgba, width, height);
}
bool screenshotWanted() { return lumivo_screenshot_wanted() != 0; }
void giveScreenshot(const uint8_t* pixels, int width, int height, const uint8_t* palette, int paletteSize,
                    uint32_t pixelsPerUnitX, uint32_t pixelsPerUnitY) {
  lumivo_give_screenshot(pixels, width, height, palette, paletteSize, pixelsPerUnitX, pixelsPerUnitY);
}
void offerScreen(const uint8_t* videoMemory, const uint8_t* dac) { lumivo_offer_screen(videoMemory, dac); }
void announceState(const char* state, int status) { lumivo_announce_state(state, status); }
void announceActivity(const char* activity) { lumivo_announce_activity(activity); }
void countLoopPass() { lumivo_count_loop_pass(); }
void showView(const char* text) { lumivo_show_view(text); }
void offerGifRecording(int* wanted) { lumivo_offer_gif_recording(wanted); }
void giveRecording(const uint8_t* bytes, int size) { lumivo_give_recording(bytes, size); }
void giveVideoFrames(const uint32_t* rgba, int width, int height, double first, double count) {
  lumivo_give_video_frames(rgba, width, height, first, count);
}
void endVideo(double frames) { lumivo_end_video(frames); }

}  // namespace machine::web
