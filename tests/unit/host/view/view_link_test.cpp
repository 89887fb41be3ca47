// The view as a link's text: every view the keys can reach comes back exactly, and a
// text that is not a view is refused with a reason, never half read.
#include <gtest/gtest.h>

#include "host/view_link.h"

namespace {

TEST(ViewLink, EveryFieldComesBackExactly) {
  View view;
  view.renderStyle = PhongTexture;
  view.bumpOn = 1;
  view.fillOn = 0;
  view.rotateOn = 0;
  view.viewDistance = 1370;
  view.angleX = 511;
  view.angleY = 0;
  const LoopSpeeds speeds{-25, 7};
  const std::string text = host::viewLinkText(view, speeds);
  EXPECT_EQ(text, "style=texture&bump=1&fill=0&rotate=0&distance=1370&speedX=-25&speedY=7&angleX=511&angleY=0");
  std::string error;
  const std::optional<StartView> back = host::parseViewLink(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(host::viewLinkText(back->view, back->speeds), text);
}

TEST(ViewLink, LeftOutPairsKeepTheUsualFirstFrame) {
  std::string error;
  const std::optional<StartView> none = host::parseViewLink("", error);
  ASSERT_TRUE(none) << error;
  // The start angles 127 and 20, one step of the start speeds 3 and -2 on.
  EXPECT_EQ(host::viewLinkText(none->view, none->speeds),
            "style=plastic&bump=0&fill=1&rotate=1&distance=200&speedX=3&speedY=-2&angleX=130&angleY=18");
  const std::optional<StartView> some = host::parseViewLink("angleY=300&&style=metal&", error);
  ASSERT_TRUE(some) << error;
  EXPECT_EQ(host::viewLinkText(some->view, some->speeds),
            "style=metal&bump=0&fill=1&rotate=1&distance=200&speedX=3&speedY=-2&angleX=130&angleY=300");
}

TEST(ViewLink, TextsThatAreNoViewAreRefusedWithTheReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"style=gold", "style must be plastic, metal or texture, not 'gold'"},
      {"bump=2", "bump must be a whole number from 0 to 1, not '2'"},
      {"distance=199", "distance must be a whole number from 200 to 2000"},
      {"distance=2001", "distance must be a whole number from 200 to 2000"},
      {"speedX=-26", "speedX must be a whole number from -25 to 25"},
      {"angleX=512", "angleX must be a whole number from 0 to 511"},
      {"angleY=-1", "angleY must be a whole number from 0 to 511"},
      {"angleX=1.5", "not '1.5'"},
      {"angleX=+5", "not '+5'"},
      {"angleX= 5", "not ' 5'"},
      {"angleX=", "not ''"},
      {"angleX=-", "not '-'"},
      {"angleX=99999999999999999999", "angleX must be"},
      {"zoom=3", "'zoom' is not a part of a view"},
      {"style", "'style' is not NAME=VALUE"},
      {"fill=1&fill=0", "'fill' is given twice"},
      {"x=\x01", "'x' is not a part"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(host::parseViewLink(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

}  // namespace
