// What the machine asks of the web page it runs in (web/lumivo-page.js answers).
// The waits hand the browser its thread back; the program goes on where it stopped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace machine::web {

// What the page's address asks for: options and their values, each byte for byte as the
// address has it (a NUL included, where a C string of the command line would end).
std::vector<std::string> pageArguments();

double pageMillis();             // the page's clock (performance.now)
double awaitAnimationFrame();    // until the next animation frame; its time on the page's clock
void awaitNextTask();            // lets the browser handle what is waiting, without a delay
void awaitMillis(double millis);
// Until the page hands the program something (a key, a click on its controls, an import,
// a panel or a recording asked for, the tab shown or hidden), or `millis` later where it is
// 0 or more and the tab is shown, or the next animation frame while a recording runs.
// Returns how long of it the tab was hidden, in milliseconds.
double awaitPageEvent(double millis);
unsigned animationFramesSeen();  // counts the page's animation frames while the program runs

int takePageKey();  // the next key code from the page, or -1

// Puts width x height RGBA pixels into the page's canvas.
void showPicture(const uint32_t* rgba, int width, int height);
// Whether the page shows the crt look (web/look-gl.js), which takes the picture's glow
// (crt_glow.h) as well: width x height RGBA pixels, with the monitor's numbers.
bool pageShowsCrt();
void showGlow(const uint32_t* rgba, int width, int height);

// The screen kept for a script's `shot NAME`: the indexed image as giveScreenshot has it,
// the DAC (6-bit) and, in text mode, the text's lines (else null).
void keepShot(const char* name, const uint8_t* pixels, int width, int height, const uint8_t* palette, int paletteSize,
              uint32_t pixelsPerUnitX, uint32_t pixelsPerUnitY, const uint8_t* dac, const char* text);

// A script's `xray NAME`, kept in the page: the X-ray of the frame as JSON text and the
// bins map (size bytes, each pixel's depth bin).
void keepXray(const char* name, const char* json, const uint8_t* bins, int size);
// The X-ray views the page offers, their names joined by commas, and the word in which it
// asks for one: while it shows a view, the page writes its number + 1 there in every
// animation frame; the program clears it when it made that view.
void offerXrayViews(const char* names, int* wanted);
// The view number asked for as width x height RGBA pixels, for the page's panel.
void showXrayView(int view, const uint32_t* rgba, int width, int height);

// Whether the page's Screenshot button waits for a picture (giveScreenshot answers it).
bool screenshotWanted();
// The screenshot for the page to save: an indexed image (width x height palette indices,
// paletteSize colours of 8-bit red, green, blue) and its pixel shape for the PNG's pHYs.
void giveScreenshot(const uint8_t* pixels, int width, int height, const uint8_t* palette, int paletteSize,
                    uint32_t pixelsPerUnitX, uint32_t pixelsPerUnitY);

// Where the page reads the screen as it is (window.lumivo.screen()): video memory and the DAC.
void offerScreen(const uint8_t* videoMemory, const uint8_t* dac);

// The program's state for the page: "running" or "ended" (with its exit status).
void announceState(const char* state, int status);
// What a running program does, for the page's status line: "waiting" (for a key),
// "running" or "paused".
void announceActivity(const char* activity);
void countLoopPass();
// The view as the host writes it for the page's address (its text, a link's fragment),
// whenever it changed since the last pass.
void showView(const char* text);
// The page may record GIFs: it writes 1 into the word to begin a recording and 2 to end
// it; the program clears the word when it acted. The finished file (or nothing, size 0,
// when it could not be made) comes back by giveRecording.
void offerGifRecording(int* wanted);
void giveRecording(const uint8_t* bytes, int size);
// A video (page_video.h), asked for by writing 3 into the same word: `count` frames from
// frame number `first`, all of this width x height RGBA picture; then its end, with the
// number of frames it holds (-1: drop it, the program failed).
void giveVideoFrames(const uint32_t* rgba, int width, int height, double first, double count);
void endVideo(double frames);

}  // namespace machine::web
