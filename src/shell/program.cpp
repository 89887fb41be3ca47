#include "shell/program.h"

#include "assets/object.h"
#include "frame/palette.h"
#include "platform/pc.h"
#include "shell/style_switch.h"
#include "shell/controls.h"
#include "shell/demo_state.h"
#include "shell/initialise.h"
#include "shell/loop_pass.h"
#include "shell/statistics.h"

namespace {

void printBanner() {
  clearTextScreen();
  consolePrintf("\n");
  consolePrintf("   Lumivo.Exe (Needs around 540 kb of free memory)\n");
  consolePrintf("   Real-time phong, metal and texture shading with bump mapping\n\n");
  consolePrintf("   One object turning in front of a still picture, drawn on a VGA in\n");
  consolePrintf("   mode 13h: 320 x 200 pixels in 256 colours, rebuilt for today's machines.\n\n");
  consolePrintf("   Runtime Controls:\n");
  consolePrintf("      'a' and 'z' to change object distance,\n");
  consolePrintf("      'd' and 'f' to change x rotation,\n");
  consolePrintf("      'c' and 'v' to change y rotation,\n");
  consolePrintf("      'spacebar' to stop all rotation,\n");
  consolePrintf("      'r' to use metal mapping (render style),\n");
  consolePrintf("      'p' to use phong plastic (render style),\n");
  consolePrintf("      't' to use phong texture (render style),\n");
  consolePrintf("      'b' to toggle bumpmapping,\n");
  consolePrintf("      's' to toggle polygon filling,\n");
  consolePrintf("      'q' or 'esc' to quit.\n\n");
  consolePrintf("   Press a key to start demo");
}

void printStatistics(uint32_t frameCount, TickReading startTicks, TickReading endTicks) {
  consolePrintf("\n\n");
  consolePrintf("   Lumivo: phong, metal and texture shading in mode 13h.\n");
  consolePrintf("   Thank you for watching.\n\n");
  consolePrintf("   Runtime Stats:\n");
  consolePrintf("      Vertices in Object        - %i\n", int(state::object.vertexCount));
  consolePrintf("      Faces in Object           - %i\n", int(state::object.faceCount));
  consolePrintf("      Average Frames Per Second - %f\n\n", averageFramesPerSecond(frameCount, startTicks, endTicks));
}

}  // namespace

int runDemo(const StartView* start) {
  printBanner();
  readKey();

  initialise();
  DemoState& demo = state::demo;
  demo.setStartValues();
  selectPhongPlastic();
  const bool styleSwitched = start && enterStartView(demo, *start);
  fadeIn(*demo.currentPalette);
  // The fade-in ends one step short of full brightness; a style's key shows its palette in full.
  if (styleSwitched) uploadPaletteFull(*demo.currentPalette);

  uint32_t frameCount = 0;
  const TickReading startTicks = readTickCounter();
  for (;;) {
    drawLoopPass(demo, demo.speeds);
    ++frameCount;
    if (keyWaiting() && handleKey(readKey(), demo.speeds)) break;
  }

  const TickReading endTicks = readTickCounter();
  fadeOut(*demo.currentPalette);
  leaveGraphics(*demo.currentPalette);
  clearTextScreen();
  printStatistics(frameCount, startTicks, endTicks);
  return 0;
}
