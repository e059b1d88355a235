/*
 * Checks touch input written as text, one event per line: time, action, finger id, x, y. Parse
 * gives a whole script or no value and a message that names the line. The script then keeps its
 * place while FeedUntil passes the due events to an Input, and the scene's tick turns them into
 * touches. A caller therefore parses, checks the result, feeds up to the frame's end and ticks.
 */
#include "engine/input/TouchScript.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/input/TouchLog.h"

namespace {

using engine::Input;
using engine::Scene;
using engine::TouchScript;

TEST(TouchScript, ParsesEventsCommentsBlankLinesAndEqualTimes) {
  std::string error;
  const auto script = TouchScript::Parse(
      "# a tap, then a drag\r\n"
      "0.0 down 0 10 20\r\n"
      "0.0\tup 0 10 20   # released in the same instant\n"
      "\n"
      "   \n"
      "0.5 move 1 -3.5 4e2\n",
      &error);
  ASSERT_TRUE(script.has_value()) << error;
  // Six lines give three events: the comment line, the empty line and the line of blanks add none.
  ASSERT_EQ(script->Events().size(), 3u);
  EXPECT_EQ(script->Events()[1].action, TouchScript::Action::Up);
  const TouchScript::Event& drag = script->Events()[2];
  EXPECT_EQ(drag.time, 0.5);
  EXPECT_EQ(drag.action, TouchScript::Action::Move);
  EXPECT_EQ(drag.fingerId, 1);
  EXPECT_EQ(drag.position, glm::vec2(-3.5f, 400.0f));
  // Empty text is a valid script, not an error.
  EXPECT_TRUE(TouchScript::Parse("", &error).has_value());
}

TEST(TouchScript, RefusesABadLineAndSaysWhichAndWhy) {
  struct BadCase {
    const char* text;
    const char* error;  // the message starts with this
  };
  const BadCase cases[] = {
      {"0.5 down 0 1 2\n0.25 up 0 1 2", "line 2: time goes back"},
      {"0 tap 0 1 2", "line 1: unknown action 'tap'"},
      {"0 DOWN 0 1 2", "line 1: unknown action 'DOWN'"},
      {"0 down", "line 1: missing finger id"},
      {"0 down 0 1", "line 1: missing y"},
      {"0 down 0 nan 2", "line 1: x 'nan' is not a finite number"},
      {"0 down 0 1 inf", "line 1: y 'inf' is not a finite number"},
      {"1e400 down 0 1 2", "line 1: time '1e400' is not a finite number"},
      {"0 down 0 1 2x", "line 1: y '2x' is not a finite number"},
      {"0 down 0 1 2 3", "line 1: unexpected '3' after the position"},
      {"# header\n\n0 down 1.5 1 2", "line 3: finger id '1.5' is not an integer"},
      {"0 down -1 1 2", "line 1: finger id is negative"},
      {"-1 down 0 1 2", "line 1: time is negative"},
  };
  for (const BadCase& c : cases) {
    std::string error;
    EXPECT_FALSE(TouchScript::Parse(c.text, &error).has_value()) << c.text;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // message begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
  // The error pointer is optional; a refusal works without it.
  EXPECT_FALSE(TouchScript::Parse("0 tap 0 1 2", nullptr).has_value());
}

// A headless run feeds the script up to each frame's end time, then ticks.
TEST(TouchScript, FeedsEachDueEventOnceIntoTheInput) {
  std::string error;
  auto script = TouchScript::Parse(
      "0.1 down 0 10 20\n"
      "0.1 up 0 10 20\n"
      "0.3 down 1 5 5\n"
      "0.35 move 1 6 5\n"
      "0.5 up 1 6 5\n",
      &error);
  ASSERT_TRUE(script.has_value()) << error;
  Scene scene;
  Input& input = scene.AddService<Input>();
  // Both events at 0.1 are fed before frame 1, but the release shows in frame 2. The move at 0.35
  // is due by the end of frame 4, at 0.4.
  const char* expected[] = {"0B", "0E", "1B", "1M", "1E", ""};
  for (int frame = 1; frame <= 6; ++frame) {
    // The small margin keeps an event timed exactly at a frame's end due, even if 0.1 * frame
    // rounds to just below it.
    const double end = 0.1 * frame + 1e-9;
    script->FeedUntil(end, input);
    script->FeedUntil(end, input);  // nothing is fed twice
    scene.Tick(0.1);
    EXPECT_EQ(input_test::Describe(input), expected[frame - 1]) << "frame " << frame;
    if (frame == 1) {
      EXPECT_EQ(input.PointerPosition(), glm::vec2(10.0f, 20.0f));
    }
    // Finished once the last event, at 0.5, has been fed in frame 5, although its "1E" is still
    // showing then.
    EXPECT_EQ(script->Finished(), frame >= 5);
  }
  EXPECT_EQ(input.PointerPosition(), glm::vec2(6.0f, 5.0f));
}

}  // namespace
