/*
 * Passes the page's restart request to the program, which polls for it with takeRestartRequest. An
 * empty folder name is a request too; only a value that isn't a string counts as none.
 */
#include "machine/web/page_restart.h"

#include <emscripten.h>

// -1 while the page asks for nothing.
EM_JS(int, lumivo_restart_request_size, (), {
  const folder = window.lumivoPage.restartWanted;
  return typeof folder === 'string' ? lengthBytesUTF8(folder) : -1;
});
// Clearing both fields makes a request count once and ends the announced wait. The size must be
// measured first, as the text is gone afterwards.
EM_JS(void, lumivo_take_restart_request, (char* out, int size), {
  stringToUTF8(window.lumivoPage.restartWanted, out, size + 1);
  window.lumivoPage.restartWanted = null;
  window.lumivoPage.restartAwaited = false;
});
EM_JS(void, lumivo_announce_restart_awaited, (), { window.lumivoPage.restartAwaited = true; });

namespace machine::web {

std::optional<std::string> takeRestartRequest() {
  const int size = lumivo_restart_request_size();
  if (size < 0) return std::nullopt;
  std::string folder(static_cast<size_t>(size) + 1, '\0');
  lumivo_take_restart_request(folder.data(), size);
  folder.resize(static_cast<size_t>(size));
  return folder;
}

void announceRestartAwaited() { lumivo_announce_restart_awaited(); }

}  // namespace machine::web
