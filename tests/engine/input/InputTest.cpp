/*
 * Drives an Input through scene ticks and checks what the readers of a frame see. Finger and
 * pointer events wait in a queue; a tick turns them into that frame's touches, one phase per
 * finger, and what needs a further phase is held for the next frame. So the tests feed events,
 * tick, then read. A cancel is the exception and shows without a tick. Describe() packs the touch
 * list into a string short enough for a table row.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/input/TouchLog.h"

namespace {

using engine::Input;
using engine::Scene;
using engine::TouchPhase;
using input_test::Describe;

// A scene whose input is fixed at the frame's input slot, as in the game.
class InputScene : public testing::Test {
 protected:
  void Frame() { scene.Tick(1.0 / 60.0); }

  // Declared before input, whose initialiser adds the service to it: members are built in
  // declaration order.
  Scene scene;
  Input& input = scene.AddService<Input>();
};

struct Feed {
  char action;  // 'd'own, 'm'ove, 'u'p
  int finger;
  // Only x varies between cases; the loop that feeds the events passes 0 for y.
  float x;
};
struct PhaseCase {
  const char* name;
  // One entry per tick, so it must be as long as touches; an empty entry is a tick without new
  // events.
  std::vector<std::vector<Feed>> frames;  // events fed before each frame
  std::vector<std::string> touches;       // Describe() after each frame
};

// A finger shows one phase per frame, so quick input spreads out. A release and a new press fed
// before frame 2 give "0E" in frame 2 and "0B" only in frame 3; a double tap fed at once takes
// four frames. A drag between a press and a release of the same frame gets no "M" of its own.
TEST_F(InputScene, PhasesFollowPressMoveAndReleaseAcrossFrames) {
  const PhaseCase cases[] = {
      {"tap held over frames", {{{'d', 0, 1}}, {}, {{'m', 0, 2}}, {{'u', 0, 2}}, {}}, {"0B", "0S", "0M", "0E", ""}},
      {"press and release before one frame", {{{'d', 0, 1}, {'u', 0, 1}}, {}, {}}, {"0B", "0E", ""}},
      {"press, drag and release before one frame", {{{'d', 0, 1}, {'m', 0, 5}, {'u', 0, 6}}, {}}, {"0B", "0E"}},
      {"release and press again in one frame", {{{'d', 0, 1}}, {{'u', 0, 1}, {'d', 0, 3}}, {}, {}},
       {"0B", "0E", "0B", "0S"}},
      {"double tap before one frame", {{{'d', 0, 1}, {'u', 0, 1}, {'d', 0, 2}, {'u', 0, 2}}, {}, {}, {}, {}},
       {"0B", "0E", "0B", "0E", ""}},
      {"stray move and release", {{{'m', 4, 1}, {'u', 4, 1}}, {}}, {"", ""}},
      {"two fingers overlapping", {{{'d', 0, 1}}, {{'d', 1, 9}}, {{'u', 0, 1}}, {{'u', 1, 9}}, {}},
       {"0B", "0S 1B", "0E 1S", "1E", ""}},
  };
  for (const PhaseCase& c : cases) {
    // Each case gets its own scene, so no held finger or queued event leaks into the next row.
    Scene fresh;
    Input& in = fresh.AddService<Input>();
    // Stops here on a mismatch, because touches is indexed by the frame number below.
    ASSERT_EQ(c.frames.size(), c.touches.size()) << c.name;
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      for (const Feed& e : c.frames[f]) {
        const glm::vec2 p(e.x, 0.0f);
        if (e.action == 'd') in.PressFinger(e.finger, p);
        if (e.action == 'm') in.MoveFinger(e.finger, p);
        if (e.action == 'u') in.ReleaseFinger(e.finger, p);
      }
      fresh.Tick(1.0 / 60.0);
      EXPECT_EQ(Describe(in), c.touches[f]) << c.name << ", frame " << f;
    }
  }
}

TEST_F(InputScene, PositionsAndDeltasAreThoseOfTheFrame) {
  // A press and a move before the same tick make a single new touch. It has no earlier frame to
  // measure from, so its delta is zero although the finger moved.
  input.PressFinger(0, {10.0f, 10.0f});
  input.MoveFinger(0, {12.0f, 11.0f});
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(12.0f, 11.0f));  // began where it moved to
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0f));

  // Both moves fold into one delta, taken from the last frame's position: (22, 21) - (12, 11) =
  // (10, 10).
  input.MoveFinger(0, {15.0f, 12.0f});
  input.MoveFinger(0, {22.0f, 21.0f});
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(10.0f, 10.0f));

  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0f));

  // A release carries a position too, so the ending touch still moves: 27 - 22 = 5 in x.
  input.ReleaseFinger(0, {27.0f, 21.0f});
  input.SetPointer({27.0f, 21.0f});
  EXPECT_EQ(input.PointerPosition(), glm::vec2(0.0f));  // queued until the frame
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(27.0f, 21.0f));
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(5.0f, 0.0f));
  EXPECT_EQ(input.PointerPosition(), glm::vec2(27.0f, 21.0f));
}

// A full-screen view of the platform takes the touches: Canceled at once and in the next
// frame, then gone; the finger's own release is dropped, a new press is a new touch.
TEST_F(InputScene, CanceledTouchesEndAndTheirFingersComeBackAsNewTouches) {
  input.PressFinger(0, {10.0f, 0.0f});
  input.PressFinger(1, {20.0f, 0.0f});
  Frame();
  // Gives the cancel one held touch and one that has already ended; only the held one may turn
  // into "C".
  input.ReleaseFinger(1, {20.0f, 0.0f});
  Frame();
  ASSERT_EQ(Describe(input), "0S 1E");
  input.CancelTouches();
  EXPECT_EQ(Describe(input), "0C 1E") << "later readers of this frame see it";
  // The move and the release belong to the canceled touch and are dropped. The press after them is
  // kept, but waits one more frame because the next one still reports "0C".
  input.MoveFinger(0, {40.0f, 0.0f});
  input.ReleaseFinger(0, {40.0f, 0.0f});
  input.PressFinger(0, {50.0f, 0.0f});
  Frame();
  EXPECT_EQ(Describe(input), "0C");
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(10.0f, 0.0f)) << "its moves are dropped";
  Frame();
  EXPECT_EQ(Describe(input), "0B");
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(50.0f, 0.0f));
  Frame();
  EXPECT_EQ(Describe(input), "0S");
}

// The left 100 pixels of the screen are a button bar.
class LeftBar : public engine::UiHitTester {
 public:
  // The edge itself is off the bar: x = 100 gives false. The height does not matter.
  bool IsOverInteractable(glm::vec2 p) const override { return p.x < 100.0f; }
};

TEST_F(InputScene, PointerOverUiAsksTheTesterAtTheFingersPosition) {
  const LeftBar bar;
  // The pointer and finger 1 are on the bar and finger 0 is off it, so the answers by finger
  // cannot all come from one position.
  input.SetPointer({50.0f, 0.0f});
  input.PressFinger(0, {150.0f, 0.0f});
  input.PressFinger(1, {20.0f, 0.0f});
  Frame();
  EXPECT_FALSE(input.IsPointerOverUI()) << "no tester set";
  // No tick follows: the question is answered when asked, with the tester set at that moment.
  input.SetUiHitTester(&bar);
  EXPECT_TRUE(input.IsPointerOverUI());
  EXPECT_FALSE(input.IsPointerOverUI(0));
  EXPECT_TRUE(input.IsPointerOverUI(1));
  EXPECT_FALSE(input.IsPointerOverUI(2)) << "finger not down";
  // Where a finger went down is asked once, as the press arrives.
  input.PressFinger(2, {20.0f, 0.0f});
  Frame();
  EXPECT_TRUE(input.WentDownOverUI(2));
  // Finger 1 still rests on the bar and a tester is set by now, yet the answer from the time of
  // its press stands.
  EXPECT_FALSE(input.WentDownOverUI(1)) << "pressed while there was no tester";
  // Dragging finger 2 off the bar separates the two questions: where it went down stays true,
  // where it is now turns false.
  input.MoveFinger(2, {150.0f, 0.0f});
  Frame();
  EXPECT_TRUE(input.WentDownOverUI(2));
  EXPECT_FALSE(input.IsPointerOverUI(2));
  input.ReleaseFinger(1, {20.0f, 0.0f});
  Frame();
  EXPECT_TRUE(input.IsPointerOverUI(1)) << "a release is still checked in its frame";
  Frame();
  EXPECT_FALSE(input.IsPointerOverUI(1));
}

TEST(InputCurrent, IsTheInputOfTheBoundScene) {
  {
    // A lone scene needs no Bind here: its input is current as soon as the service is added.
    Scene scene;
    EXPECT_EQ(Input::Current(), nullptr) << "scene without input";
    Input& input = scene.AddService<Input>();
    EXPECT_EQ(Input::Current(), &input);
    Scene other;
    Input& otherInput = other.AddService<Input>();
    // Declared last, so it is destroyed first, while both scenes still exist.
    const Scene::Bind bound(other);
    EXPECT_EQ(Input::Current(), &otherInput);
  }
  EXPECT_EQ(Input::Current(), nullptr);
}

}  // namespace
