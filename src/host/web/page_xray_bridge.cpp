#include "host/web/page_xray_bridge.h"

#include <emscripten.h>

EM_JS(int, lumivo_take_xray_input, (int* out), {
  const input = window.lumivoPage.takeXrayInput();
  if (!input) return 0;
  HEAP32[out >> 2] = input[0];
  HEAP32[(out >> 2) + 1] = input[1];
  HEAP32[(out >> 2) + 2] = input[2];
  return 1;
});
EM_JS(void, lumivo_show_xray_state, (const char* panel, const char* json), {
  window.lumivoPage.showXrayState(UTF8ToString(panel), JSON.parse(UTF8ToString(json)));
});

namespace host::page {

bool takePanelInput(PanelInput& input) {
  int fields[3] = {};
  if (!lumivo_take_xray_input(fields)) return false;
  input = {static_cast<PanelInputKind>(fields[0]), fields[1], fields[2]};
  return true;
}

void showPanelState(const char* panel, const char* json) { lumivo_show_xray_state(panel, json); }

}  // namespace host::page
