// The demo's view as the text of a link: NAME=VALUE pairs joined by '&', in this order,
//   style=plastic|metal|texture  bump=0|1  fill=0|1  rotate=0|1  distance=200..2000
//   speedX=-25..25  speedY=-25..25  angleX=0..511  angleY=0..511
// every number a decimal integer, exactly the demo's own. It is the page's address
// fragment and the value of --view. A text may leave pairs out: those keep the usual
// start's values (the first frame's angles of the usual start).
#pragma once
#include <optional>
#include <string>

#include "geometry/view.h"
#include "shell/controls.h"
#include "shell/start_view.h"

namespace host {

// The text of a view: every pair, in the order above.
std::string viewLinkText(const View& view, const LoopSpeeds& speeds);

// The view a text gives; nothing, with `error` saying why, for an unknown or repeated
// name, a missing '=', a value that is not a whole number in range or not a style word.
std::optional<StartView> parseViewLink(const std::string& text, std::string& error);

}  // namespace host
