// The game drawn in a real window (CTest runs this under a virtual display): frames of
// the real scene are read back and looked at the way a person glances at a screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/WindowRun.h"
#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetRaycast.h"
#include "game/SceneLoader.h"
#include "road/RoadManager.h"
#include "support/TestSupport.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockButton.h"

namespace {

using testing_support::TempDir;

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// A frame as read back: rows from the top.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  // y counted from the bottom, as touches and the hit test count it.
  Rgb At(int x, int yFromBottom) const {
    const std::size_t i = (static_cast<std::size_t>(height - 1 - yFromBottom) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
int Luma(Rgb c) { return (c.r * 30 + c.g * 59 + c.b * 11) / 100; }

class WindowedGame : public ::testing::Test {
 protected:
  // Opens the game, or marks the test skipped where no window can be opened: each test
  // returns when it is, since a skip from a helper does not end the test body.
  void Open(int width = 540, int height = 960) {
    std::string error;
    const std::optional<SceneConfig> config = LoadDefaultScene(&error);
    ASSERT_TRUE(config.has_value()) << error;
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.dataDir = dir.Str();
    options.fixedStep = true;
    options.vsync = false;
    if (!game.Open(*config, options, &error)) GTEST_SKIP() << "no window can be opened here: " << error;
  }

  Frame Run(int frames) {
    Frame f;
    for (int i = 0; i < frames; ++i) EXPECT_TRUE(game.Frame(i + 1 == frames ? &f.rgba : nullptr));
    f.width = game.Width();
    f.height = game.Height();
    return f;
  }

  // A widget's rectangle in window pixels, as the hit test sees it.
  engine::Rect ScreenRect(const engine::GameObject& object) {
    engine::Rect rect;
    const engine::Canvas* canvas = engine::FindCanvas(object);
    EXPECT_NE(canvas, nullptr);
    if (canvas != nullptr) {
      EXPECT_TRUE(engine::ScreenRectOf(object, *canvas, rect));
    }
    return rect;
  }

  // The moment drawn through the kept backdrop and drawn whole: how many pixels differ,
  // and whether the first did keep it.
  struct KeptAndWhole {
    int differing = 0;
    bool kept = false;
  };
  KeptAndWhole CompareKeptWithWhole() {
    engine::SceneRenderer& renderer = *game.Renderer();
    std::vector<std::uint8_t> kept;
    std::vector<std::uint8_t> whole;
    game.Capture(kept);
    KeptAndWhole result;
    result.kept = renderer.Stats().keptBackdrop;
    renderer.LeaveOut(engine::SceneRenderer::kBackdrop);
    game.Capture(whole);
    renderer.LeaveOut(0);
    EXPECT_EQ(kept.size(), whole.size());
    for (std::size_t i = 0; i + 3 < std::min(kept.size(), whole.size()); i += 4)
      result.differing += kept[i] != whole[i] || kept[i + 1] != whole[i + 1] || kept[i + 2] != whole[i + 2];
    return result;
  }

  // A random player in a window of this size, with the kept picture set beside the whole
  // one now and then (below).
  void PlayRandomlyAndLook(int width, int height);

  // Declared first, so the folder outlives the game that writes into it.
  TempDir dir;
  GameWindow game;
};

TEST_F(WindowedGame, DrawsTheSceneAndAReadableHud) {
  Open();
  if (IsSkipped() || HasFatalFailure()) return;
  const Frame first = Run(1);
  ASSERT_EQ(first.width, 540);
  ASSERT_EQ(first.height, 960);
  ASSERT_EQ(first.rgba.size(), std::size_t{540} * 960 * 4);
  const Frame later = Run(180);

  for (const Frame* f : {&first, &later}) {
    std::set<int> colours;
    for (std::size_t i = 0; i < f->rgba.size(); i += 4)
      colours.insert(f->rgba[i] << 16 | f->rgba[i + 1] << 8 | f->rgba[i + 2]);
    EXPECT_GT(colours.size(), 500u) << "a lit scene, a gradient sky and a HUD have many colours";
  }

  // The money label: its panel stands out from the sky beside it, and its text is bright
  // on the dark panel.
  const engine::Rect money = ScreenRect(game.World().hud->_txtGold->gameObject());
  int differing = 0;
  int bright = 0;
  int total = 0;
  for (int y = static_cast<int>(money.min.y) + 2; y < static_cast<int>(money.max.y) - 2; ++y) {
    const Rgb sky = later.At(2, y);
    for (int x = static_cast<int>(money.min.x) + 2; x < static_cast<int>(money.max.x) - 2; ++x) {
      const Rgb c = later.At(x, y);
      ++total;
      differing += Distance(c, sky) > 60;
      bright += Luma(c) > 200;
    }
  }
  ASSERT_GT(total, 1000);
  EXPECT_GT(differing, total * 8 / 10) << "the money label's panel is drawn over the sky";
  EXPECT_GT(bright, total / 50) << "the money text shows on its panel";
  EXPECT_LT(bright, total / 2);

  // The road in the middle of the play area is not sky.
  int road = 0;
  for (int y = 300; y < 700; y += 2) {
    const Rgb sky = later.At(2, y);
    for (int x = 150; x < 400; x += 2) road += Distance(later.At(x, y), sky) > 60;
  }
  EXPECT_GT(road, 1500) << "the spiral road is drawn in the play area";
}

TEST_F(WindowedGame, EachMapHasItsOwnSky) {
  Open();
  if (IsSkipped() || HasFatalFailure()) return;
  GameManager& manager = *game.World().gameManager;
  const Frame map0 = Run(2);
  // The first press unlocks the next map, the second goes there.
  manager.ChangeMap(+1);
  manager.ChangeMap(+1);
  ASSERT_EQ(manager.currentMapId, 1);
  const Frame map1 = Run(2);
  // The left edge at mid-height shows the sky on every map.
  const Rgb sky0 = map0.At(3, 600);
  const Rgb sky1 = map1.At(3, 600);
  EXPECT_GT(Distance(sky0, sky1), 30) << "map 0 sky " << sky0.r << "," << sky0.g << "," << sky0.b << " map 1 sky "
                                      << sky1.r << "," << sky1.g << "," << sky1.b;
}

// The HUD keeps its phone layout scaled to the window, and a press lands on the button
// the player sees there.
TEST_F(WindowedGame, APressWhereAButtonIsDrawnPressesIt) {
  Open(720, 1280);
  if (IsSkipped() || HasFatalFailure()) return;
  const Frame frame = Run(2);
  ASSERT_EQ(frame.width, 720);
  RoadManager& road = *game.World().gameManager->RoadManager();
  UIUnlockButton& addBall = *game.World().hud->_btnAddBall;
  const engine::Rect rect = ScreenRect(addBall.gameObject());
  // 122 x 104 canvas units at 1280 / 960 pixels each.
  EXPECT_NEAR(rect.Size().x, 122.0f * 1280.0f / 960.0f, 1.0f);
  const glm::vec2 centre = rect.Center();
  // Just inside the face's left edge, clear of its caption: the button's blue.
  const Rgb face = frame.At(static_cast<int>(rect.min.x) + 8, static_cast<int>(centre.y));
  EXPECT_GT(face.b, face.r + 60) << "the Add Ball face is drawn where its rectangle is";

  const std::size_t queued = road.QueueBalls.size() + road._ballsOnMap.size();
  ASSERT_TRUE(addBall._btn->IsInteractable());
  game.World().input->PressFinger(0, centre);
  Run(1);
  game.World().input->ReleaseFinger(0, centre);
  Run(2);
  EXPECT_EQ(road.QueueBalls.size() + road._ballsOnMap.size(), queued + 1) << "the press bought a ball";
}

}  // namespace

// Where the road, the pins and the sky stand still they are copied from a kept backdrop
// instead of drawn again: the picture is the one a whole frame draws, also in the frame
// in which one of them changes.
TEST_F(WindowedGame, TheKeptBackdropShowsWhatAWholeFrameShows) {
  Open();
  if (IsSkipped() || HasFatalFailure()) return;
  Run(90);
  const auto compare = [&](const char* when) {
    // The backdrop has the window's own formats, so even where two surfaces meet the
    // depth test goes the same way: the same picture to the byte.
    const KeptAndWhole look = CompareKeptWithWhole();
    EXPECT_TRUE(look.kept) << when;
    EXPECT_EQ(look.differing, 0) << when;
  };
  compare("balls rolling over the kept road");

  // The HUD over what moves: a button laid over the middle of the road, where balls roll
  // and the tube stands. The HUD kept laid over the backdrop must give way to them there.
  auto* button = game.World().hud->_btnAddBall->gameObject().GetComponent<engine::RectTransform>();
  ASSERT_NE(button, nullptr);
  const glm::vec2 home = button->GetAnchoredPosition();
  button->SetAnchoredPosition(home + glm::vec2(140.0f, 420.0f));
  compare("a button over the rolling balls");
  compare("the button over them a frame later");
  button->SetAnchoredPosition(home);
  compare("the button back in its place");

  // The biggest mesh is the road: a new colour shows at once.
  engine::MeshRenderer* road = nullptr;
  std::size_t most = 0;
  for (const auto& object : game.Scene().Objects()) {
    const auto* filter = object->GetComponent<engine::MeshFilter>();
    if (filter == nullptr || filter->sharedMesh == nullptr || filter->sharedMesh->indices.size() <= most) continue;
    most = filter->sharedMesh->indices.size();
    road = object->GetComponent<engine::MeshRenderer>();
  }
  ASSERT_NE(road, nullptr);
  ASSERT_NE(road->GetMaterial(), nullptr);
  std::vector<std::uint8_t> scratch;
  game.Capture(scratch);  // kept again after the whole frame
  road->GetMaterial()->SetColor("_Color", glm::vec4(0.1f, 0.8f, 0.2f, 1.0f));
  compare("the road's colour just changed");

  // Another map: another road, camera and sky.
  GameManager& manager = *game.World().gameManager;
  manager.ChangeMap(+1);
  manager.ChangeMap(+1);
  ASSERT_EQ(manager.currentMapId, 1);
  Run(60);
  compare("on the next map");
}

// The same promise while a player presses at random: buttons, popups and their buttons,
// drags that start anywhere, taps on the play area, map changes, money to spend. Now and
// then the moment is drawn both ways and set side by side. Most frames between two looks
// take the kept path's everyday turn (the HUD drawn again only where it changed), whose
// leftovers a look would show.
void WindowedGame::PlayRandomlyAndLook(int width, int height) {
  Open(width, height);
  if (IsSkipped() || HasFatalFailure()) return;
  Run(60);
  engine::Input& input = *game.World().input;
  GameManager& manager = *game.World().gameManager;
  std::mt19937 random(20261225);
  const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  const glm::vec2 screen(static_cast<float>(game.Width()), static_cast<float>(game.Height()));
  const auto anywhere = [&] { return glm::vec2(uniform(0.0f, screen.x - 1.0f), uniform(0.0f, screen.y - 1.0f)); };
  // Where an active button is drawn, or anywhere when none is.
  const auto onAButton = [&] {
    std::vector<glm::vec2> centres;
    for (const auto& object : game.Scene().Objects()) {
      const auto* button = object->GetComponent<engine::Button>();
      const engine::Canvas* canvas = engine::FindCanvas(*object);
      engine::Rect rect;
      if (button != nullptr && object->activeInHierarchy() && canvas != nullptr &&
          engine::ScreenRectOf(*object, *canvas, rect))
        centres.push_back(rect.Center());
    }
    if (centres.empty()) return anywhere();
    return centres[std::uniform_int_distribution<std::size_t>(0, centres.size() - 1)(random)];
  };
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(game.Frame());
  };

  int looks = 0;
  int keptLooks = 0;
  for (int step = 0; step < 160 && !HasFatalFailure(); ++step) {
    const int action = std::uniform_int_distribution<int>(0, 99)(random);
    if (action < 45) {
      const glm::vec2 at = onAButton();
      input.PressFinger(0, at);
      frames(std::uniform_int_distribution<int>(1, 3)(random));
      input.ReleaseFinger(0, at);
    } else if (action < 60) {
      glm::vec2 at = chance(50) ? onAButton() : anywhere();
      input.PressFinger(0, at);
      for (int i = std::uniform_int_distribution<int>(2, 8)(random); i > 0; --i) {
        at = glm::clamp(at + glm::vec2(uniform(-60.0f, 60.0f), uniform(-60.0f, 60.0f)), glm::vec2(0.0f), screen - 1.0f);
        input.MoveFinger(0, at);
        frames(1);
      }
      input.ReleaseFinger(0, at);
    } else if (action < 75) {
      const glm::vec2 at = anywhere();
      input.PressFinger(1, at);
      frames(1);
      input.ReleaseFinger(1, at);
    } else if (action < 80) {
      manager.ChangeMap(chance(50) ? +1 : -1);
    } else if (action < 84) {
      game.World().hud->CheatAddMoney();
    }
    frames(std::uniform_int_distribution<int>(0, 12)(random));
    if (HasFatalFailure() || !chance(20)) continue;

    // The moment drawn through the kept backdrop and drawn whole. Both after the frame:
    // the frame's own tasks still turn things once it is drawn (the offer ball's spin).
    ASSERT_TRUE(game.Frame());
    const KeptAndWhole look = CompareKeptWithWhole();
    EXPECT_EQ(look.differing, 0) << "step " << step << (look.kept ? ", a kept frame" : ", a whole frame");
    ++looks;
    keptLooks += look.kept;
  }
  EXPECT_GE(looks, 15);
  EXPECT_GE(keptLooks, looks / 2) << "most looks see the kept path at work";
}

TEST_F(WindowedGame, RandomPressesNeverLeaveTheKeptPictureBehind) { PlayRandomlyAndLook(540, 960); }

// A wide window: the HUD scaled to another size, the road in another place among it.
TEST_F(WindowedGame, RandomPressesInAWideWindowNeverLeaveTheKeptPictureBehind) { PlayRandomlyAndLook(1280, 720); }
