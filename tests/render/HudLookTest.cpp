// What a first-time player sees on the real scene at the phone's 540 x 960: labels that
// keep to their places, the pictures every icon needs, the road's busy spots clear of the
// buttons, locked maps without an income, the ads' and the settings' layers.
#include <algorithm>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/render/EmbeddedFonts.h"
#include "engine/render/FontFace.h"
#include "engine/render/SpriteArt.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "support/PaintedFaces.h"
#include "engine/widgets/WidgetRaycast.h"
#include "game/AdOverlaySetup.h"
#include "game/GameFixture.h"
#include "engine/path/Path.h"
#include "road/BallCollCheck.h"
#include "road/PinControl.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"
#include "ui/UIManager.h"
#include "ui/UIPanelIncome.h"
#include "ui/UIPanelSetting.h"
#include "ui/UIUnlockButton.h"

namespace {

using testing_support::TempDir;

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class HudLook : public testing::Test {
 protected:
  TempDir dir;
  GameRun run{dir.Str()};
  GameManager& game = *run.world.gameManager;
  UIManager& hud = *run.world.hud;

  const engine::GameObject* Find(std::string_view name, const engine::GameObject* under = nullptr) const {
    for (const auto& object : run.scene->Objects()) {
      if (object->name != name) continue;
      if (under == nullptr) return object.get();
      for (const engine::Transform* t = object->transform().GetParent(); t != nullptr; t = t->GetParent())
        if (&t->gameObject() == under) return object.get();
    }
    return nullptr;
  }
  engine::Rect ScreenRect(const engine::GameObject& object) const {
    engine::Rect rect;
    const engine::Canvas* canvas = engine::FindCanvas(object);
    EXPECT_TRUE(canvas != nullptr && engine::ScreenRectOf(object, *canvas, rect)) << object.name;
    return rect;
  }
  // Where the renderer puts a label's text: shrunk to fit its rectangle, placed by its
  // alignment (one line, bold or regular as the label asks).
  engine::Rect TextBox(const engine::Text& label, const testing_support::PaintedFaces& faces) const {
    const engine::Rect rect = ScreenRect(label.gameObject());
    const engine::FontFace& face = label.bold ? faces.bold : faces.regular;
    const float em = face.LineWidth(label.GetText());
    const float width = std::min(em * label.fontSize, rect.Size().x);
    // Its ink, a little taller than a capital, about the rectangle's middle.
    const float scale = em > 0.0f ? width / em : label.fontSize;
    engine::Rect box = rect;
    box.min.y = rect.Center().y - face.capHeight * scale * 0.65f;
    box.max.y = rect.Center().y + face.capHeight * scale * 0.65f;
    if (label.alignment == engine::Text::Align::Left) box.max.x = rect.min.x + width;
    if (label.alignment == engine::Text::Align::Right) box.min.x = rect.max.x - width;
    if (label.alignment == engine::Text::Align::Center) {
      box.min.x = rect.Center().x - width * 0.5f;
      box.max.x = rect.Center().x + width * 0.5f;
    }
    return box;
  }
  std::vector<engine::Rect> Buttons() const {
    std::vector<engine::Rect> rects;
    for (const auto& object : run.scene->Objects())
      if (object->activeInHierarchy() && object->GetComponent<engine::Button>() != nullptr) {
        const engine::Canvas* canvas = engine::FindCanvas(*object);
        if (canvas != nullptr && canvas->renderMode == engine::Canvas::RenderMode::ScreenSpaceOverlay)
          rects.push_back(ScreenRect(*object));
      }
    return rects;
  }
  glm::vec2 OnScreen(glm::vec3 world) const {
    const glm::vec3 v = run.world.camera->WorldToViewportPoint(world);
    return {v.x * static_cast<float>(run.scene->screenWidth), v.y * static_cast<float>(run.scene->screenHeight)};
  }
};

// The longest texts each label meets in play keep to their own part of the HUD: inside
// their button or cell with room to spare, and clear of the words and signs beside them.
TEST_F(HudLook, LongestLabelsStayInTheirPlaces) {
  const testing_support::PaintedFaces faces;
  struct Case {
    const char* container;
    const char* label;
    const char* text;
    float margin;           // room kept to the container's sides
    const char* neighbour;  // a label or picture beside it, or null
  };
  const Case cases[] = {
      {"NextMap", "NextMapPrice", "$200M", 6.0f, "Lock"},
      {"OfferSpecial", "OfferSpecialPrice", "$2.15B", 4.0f, nullptr},
      {"AddRoute", "AddRoutePrice", "$940K", 6.0f, nullptr},
      {"IncomeRow2", "Income2", "$126.02M/sec", 2.0f, "IncomeMap2"},
      {"BallCell8", "Income", "1.95M", 1.0f, "IncomeSign"},
      {"BallCell1", "CountText", "100", 1.0f, "CountSign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.container) + " / " + c.label);
    const engine::GameObject* container = Find(c.container);
    ASSERT_NE(container, nullptr);
    const engine::GameObject* object = Find(c.label, container);
    ASSERT_NE(object, nullptr);
    auto* label = object->GetComponent<engine::Text>();
    ASSERT_NE(label, nullptr);
    label->SetText(c.text);
    const engine::Rect text = TextBox(*label, faces);
    const engine::Rect box = ScreenRect(*container);
    EXPECT_GE(text.min.x, box.min.x + c.margin);
    EXPECT_LE(text.max.x, box.max.x - c.margin);
    if (c.neighbour == nullptr) continue;
    const engine::GameObject* beside = Find(c.neighbour, container);
    ASSERT_NE(beside, nullptr) << "every number says what it counts";
    const auto* word = beside->GetComponent<engine::Text>();
    const engine::Rect other = word != nullptr ? TextBox(*word, faces) : ScreenRect(*beside);
    EXPECT_FALSE(Overlap(text, other));
  }
}

TEST_F(HudLook, CatalogueSignsSayWhichNumberIsWhich) {
  const engine::GameObject* cell = Find("BallCell1");
  ASSERT_NE(cell, nullptr);
  const engine::GameObject* dollar = Find("IncomeSign", cell);
  const engine::GameObject* times = Find("CountSign", cell);
  ASSERT_NE(dollar, nullptr);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(dollar->GetComponent<engine::Text>()->GetText(), "$");
  EXPECT_EQ(times->GetComponent<engine::Text>()->GetText(), "\u00d7");
  // Each sign stands right before its number.
  const testing_support::PaintedFaces faces;
  const engine::Rect sign = TextBox(*dollar->GetComponent<engine::Text>(), faces);
  const engine::Rect income = TextBox(*Find("Income", cell)->GetComponent<engine::Text>(), faces);
  EXPECT_NEAR(sign.max.x, income.min.x, 1.0f);
}

// Each map's special ball has a picture of its own, painted like the other icons.
TEST(SpecialIcons, EachMapHasAPaintedPicture) {
  testing_support::PaintedFaces faces;
  const engine::SpriteLibrary sprites;
  for (int m = 0; m < engine::kSpecialIcons; ++m) {
    SCOPED_TRACE(m);
    const engine::SpriteLook& look = sprites.Find("special_" + std::to_string(m));
    EXPECT_EQ(look.kind, engine::SpriteKind::Icon);
    const engine::AtlasRegion& region = faces.art.special[m];
    ASSERT_GT(region.width, 0);
    // Opaque in the middle, clear in the corner: a shape, not a square.
    EXPECT_GT(faces.atlas.Pixel(region.x + region.width / 2, region.y + region.height / 2)[3], 200);
    EXPECT_EQ(faces.atlas.Pixel(region.x + 1, region.y + region.height - 2)[3], 0);
  }
  EXPECT_NE(sprites.Find("special_0").icon, sprites.Find("special_2").icon);
}

// A new ball appears at the top of the queue; it and the road's end (where balls leave
// for the tube) are in the open, not under a button, on a fresh road and a grown one.
TEST_F(HudLook, SpawnPointAndRoadEndAreNotUnderAButton) {
  for (int loops = 0; loops < 2; ++loops) {
    SCOPED_TRACE(loops);
    RoadManager& road = *game.roadManager;
    if (loops == 1) {
      for (int i = 0; i < 3; ++i) road.AddRouter();
      run.Frames(2);
    }
    glm::vec3 spawn = road._ballCollChecks.front()->transform().GetPosition();
    for (const BallCollCheck* marker : road._ballCollChecks)
      if (marker->transform().GetPosition().y > spawn.y) spawn = marker->transform().GetPosition();
    const engine::Path& path = *road._refSpline[0];
    const glm::vec3 end = path.GetPoint(path.GetPointCount() - 1).position;
    // A ball there, with a few pixels round it.
    const float radius = 0.35f * static_cast<float>(run.scene->screenHeight) /
                             (2.0f * run.world.camera->orthographicSize) + 4.0f;
    for (const glm::vec3 world : {spawn, end}) {
      const glm::vec2 p = OnScreen(world);
      const engine::Rect ball{p - glm::vec2(radius), p + glm::vec2(radius)};
      EXPECT_GT(ball.min.x, 0.0f);
      EXPECT_LT(ball.max.x, static_cast<float>(run.scene->screenWidth));
      for (const engine::Rect& button : Buttons())
        EXPECT_FALSE(Overlap(button, ball)) << p.x << ", " << p.y << " under " << button.min.x << ", " << button.min.y;
    }
  }
}

// A locked map earns nothing yet: its row shows a lock, not an income.
TEST_F(HudLook, LockedMapRowShowsALockNotAnIncome) {
  UIPanelIncome& panel = *hud.panelIncome;
  ASSERT_EQ(panel._lockIncome.size(), panel._txtIncome.size());
  run.Frames(1);
  EXPECT_TRUE(panel._txtIncome[0]->gameObject().activeInHierarchy());
  EXPECT_FALSE(panel._lockIncome[0]->activeInHierarchy());
  EXPECT_FALSE(panel._txtIncome[1]->gameObject().activeInHierarchy());
  EXPECT_TRUE(panel._lockIncome[1]->activeInHierarchy());
  game.ChangeMap(+1);  // unlocks map 1 and stays
  run.Frames(1);
  EXPECT_TRUE(panel._txtIncome[1]->gameObject().activeInHierarchy());
  EXPECT_FALSE(panel._lockIncome[1]->activeInHierarchy());
  EXPECT_FALSE(panel._txtIncome[2]->gameObject().activeInHierarchy());
}

// The tutorial hand points at its button without hiding the price on it.
TEST_F(HudLook, TutorialHandLeavesThePricesReadable) {
  const engine::GameObject* hand = Find("HandIcon");
  ASSERT_NE(hand, nullptr);
  for (UIUnlockButton* button : {hud._btnAddBall, hud._btnAddPin, hud._btnMergeBall}) {
    hud.handGuide->transform().SetParent(&button->transform(), false);
    hud.handGuide->SetAnchoredPosition({0.0f, 0.0f});
    hud.handGuide->gameObject().SetActive(true);
    const testing_support::PaintedFaces faces;
    button->_costToUnlock->SetText("$20.00K");
    EXPECT_FALSE(Overlap(ScreenRect(*hand), TextBox(*button->_costToUnlock, faces))) << button->gameObject().name;
  }
}

// The full-screen ad covers the banner; the settings box hides the game behind it and
// its slider has a knob that follows the value.
TEST_F(HudLook, AdsAndSettingsLayers) {
  const auto index = [this](std::string_view name) {
    const auto& objects = run.scene->Objects();
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->name == name) return static_cast<long>(i);
    return -1L;
  };
  ASSERT_GE(index("Banner"), 0);
  EXPECT_LT(index("Banner"), index("TestAd")) << "drawn in scene order: the ad must come after the banner";
  EXPECT_LT(index("BannerText"), index("TestAd"));
  // and covers the whole screen, its rounded corners out of sight.
  const engine::GameObject* backdrop = Find("Backdrop", Find("TestAd"));
  ASSERT_NE(backdrop, nullptr);
  const engine::Rect cover = ScreenRect(*backdrop);
  const float w = static_cast<float>(run.scene->screenWidth);
  const float h = static_cast<float>(run.scene->screenHeight);
  const float corner = 0.22f * std::min(cover.Size().x, cover.Size().y);
  EXPECT_LE(cover.min.x + corner * 0.3f, 0.0f);
  EXPECT_LE(cover.min.y + corner * 0.3f, 0.0f);
  EXPECT_GE(cover.max.x - corner * 0.3f, w);
  EXPECT_GE(cover.max.y - corner * 0.3f, h);

  const engine::GameObject* box = Find("Box", &hud.panelSetting->gameObject());
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->GetComponent<engine::Image>()->color.w, 1.0f);
  engine::Slider& slider = *hud.panelSetting->soundVol;
  const engine::GameObject* knob = Find("Knob", &slider.gameObject());
  ASSERT_NE(knob, nullptr);
  hud.OpenUI(hud._settingUI);
  const engine::Rect track = ScreenRect(slider.gameObject());
  slider.SetValue(0.0f);
  EXPECT_NEAR(ScreenRect(*knob).Center().x, track.min.x, 0.5f);
  slider.SetValue(1.0f);
  EXPECT_NEAR(ScreenRect(*knob).Center().x, track.max.x, 0.5f);
}

// Labels of one pin that start close together rise as a column, not printed over each
// other; and a label fades out before it has shrunk to a speck.
TEST_F(HudLook, PinLabelsRiseApartAndFadeOut) {
  RoadManager& road = *game.roadManager;
  road.AddPin();
  run.Frames(1);
  ASSERT_FALSE(road.PinsOnMap().empty());
  PinControl& pin = *road.PinsOnMap().back();
  PoolManager& pool = *run.world.pool;
  engine::RectTransform* first = pool.ShowMoneyTxtAtPin({}, "$1");
  engine::RectTransform* second = pool.ShowMoneyTxtAtPin({}, "$25");
  ASSERT_TRUE(first != nullptr && second != nullptr);
  pin.ShowIncome(*first);
  run.Frames(3);
  pin.ShowIncome(*second);
  run.Frames(30);
  const float gap = first->transform().GetPosition().y - second->transform().GetPosition().y;
  // (The rise eases out, so the later label closes in a little on the earlier one.)
  EXPECT_GE(gap, PinControl::kLabelLine * 0.9f);
  auto* text = first->gameObject().GetComponent<engine::Text>();
  run.Frames(70);  // 1.7 s after it started
  ASSERT_TRUE(first->gameObject().activeSelf());
  EXPECT_LT(text->color.w, 0.02f);
  EXPECT_GE(first->transform().GetLocalScale().x, PinControl::kLabelEndScale - 1e-3f);
  run.Frames(30);
  EXPECT_FALSE(first->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(text->color.w, 1.0f) << "a label goes back to its pool as it came";
}

}  // namespace
