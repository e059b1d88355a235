// The HUD's panels on the real scene: the income panel's collapse and expansion, the
// settings panel's switches, slider and close areas, and the network panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Toggle.h"
#include "engine/widgets/WidgetRaycast.h"
#include "game/GameFixture.h"
#include "services/AudioManager.h"
#include "ui/UIManager.h"
#include "ui/UIModuleToggleSwitch.h"
#include "ui/UIPanelClose.h"
#include "ui/UIPanelIncome.h"
#include "ui/UIPanelSetting.h"

namespace {

using testing_support::TempDir;

engine::RectTransform& RectOf(const engine::Component& c) {
  return *c.gameObject().GetComponent<engine::RectTransform>();
}
float AnchoredY(const engine::Component& c) { return RectOf(c).GetAnchoredPosition().y; }
bool Shown(const engine::Component& c) { return c.gameObject().activeSelf(); }

class PanelTest : public testing::Test {
 protected:
  TempDir dir;
  GameRun run{dir.Str()};
  GameManager& game = *run.world.gameManager;
  UIManager& hud = *run.world.hud;

  void GoToMap(int m) {
    while (game.currentMapId < m) {
      if (!game.CheckMapUnlocked()) game.ChangeMap(+1);
      game.ChangeMap(+1);
    }
    run.Frames(1);
  }
  // Lets every 0.2-second slide finish.
  void Slide() { run.Frames(20); }
};

// Three rows 50 high, the first at anchored height 0 and the others 60 apart, with an
// arrow beside the last one.
class IncomePanelOfThreeRows : public PanelTest {
 protected:
  static constexpr float kArrowStart = -120.0f;

  IncomePanelOfThreeRows() {
    engine::GameObject& object = run.scene->CreateObject("TestIncome", &hud.transform());
    object.AddComponent<engine::RectTransform>().sizeDelta = {160.0f, 50.0f};
    panel = &object.AddComponent<UIPanelIncome>();
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& row = run.scene->CreateObject("Row" + std::to_string(i), &object.transform());
      auto& rect = row.AddComponent<engine::RectTransform>();
      rect.sizeDelta = {160.0f, 50.0f};
      rect.SetAnchoredPosition({0.0f, -60.0f * static_cast<float>(i)});
      panel->_imgIncome.push_back(&row.AddComponent<engine::Image>());
    }
    engine::GameObject& arrow = run.scene->CreateObject("Arrow", &object.transform());
    arrow.AddComponent<engine::RectTransform>().SetAnchoredPosition({100.0f, kArrowStart});
    panel->_arrow = &arrow.AddComponent<engine::Image>();
    run.scene->FlushAwake();
  }
  float ArrowTurn() const { return panel->_arrow->transform().GetLocalEulerAngles().z; }

  UIPanelIncome* panel = nullptr;
};

TEST_F(IncomePanelOfThreeRows, CollapsesToTheCurrentRowAndExpandsOneSpacingApart) {
  panel->ChangeIncomeView();
  EXPECT_TRUE(panel->isMinimize);
  EXPECT_FLOAT_EQ(panel->distance, 70.0f);
  EXPECT_TRUE(Shown(*panel->_imgIncome[0]));
  EXPECT_FALSE(Shown(*panel->_imgIncome[1]));
  EXPECT_FALSE(Shown(*panel->_imgIncome[2]));
  run.Frames(3);
  EXPECT_NEAR(std::fabs(ArrowTurn()), 0.0f, 1e-3f) << "the arrow turns when its slide ends";
  Slide();
  for (const engine::Image* row : panel->_imgIncome) EXPECT_NEAR(AnchoredY(*row), 0.0f, 1e-3f);
  EXPECT_NEAR(AnchoredY(*panel->_arrow), kArrowStart + 140.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(ArrowTurn()), 180.0f, 1e-3f);

  panel->ChangeIncomeView();
  EXPECT_FALSE(panel->isMinimize);
  Slide();
  const float expected[] = {0.0f, -70.0f, -140.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Shown(*panel->_imgIncome[static_cast<std::size_t>(i)]));
    EXPECT_NEAR(AnchoredY(*panel->_imgIncome[static_cast<std::size_t>(i)]), expected[i], 1e-3f) << i;
  }
  EXPECT_NEAR(AnchoredY(*panel->_arrow), kArrowStart, 1e-3f);
  EXPECT_NEAR(std::fabs(ArrowTurn()), 0.0f, 1e-3f);
}

TEST_F(IncomePanelOfThreeRows, OnMapTwoOnlyRowTwoShowsAtTheTop) {
  GoToMap(2);
  panel->ChangeIncomeView();
  Slide();
  EXPECT_FALSE(Shown(*panel->_imgIncome[0]));
  EXPECT_FALSE(Shown(*panel->_imgIncome[1]));
  ASSERT_TRUE(Shown(*panel->_imgIncome[2]));
  EXPECT_NEAR(AnchoredY(*panel->_imgIncome[2]), 0.0f, 1e-3f);
}

TEST_F(PanelTest, TheHudsIncomeArrowTogglesRowsThatCarryTheirLabels) {
  UIPanelIncome& panel = *hud.panelIncome;
  ASSERT_EQ(panel._imgIncome.size(), game.ListMap().size());
  for (std::size_t i = 0; i < panel._imgIncome.size(); ++i)
    EXPECT_EQ(panel._txtIncome[i]->transform().GetParent(), &panel._imgIncome[i]->transform()) << i;
  engine::Button* toggle = panel._arrow->gameObject().GetComponent<engine::Button>();
  ASSERT_NE(toggle, nullptr);
  toggle->Click();
  Slide();
  EXPECT_TRUE(panel.isMinimize);
  EXPECT_TRUE(Shown(*panel._imgIncome[0]));
  EXPECT_FALSE(Shown(*panel._txtIncome[1]->transform().GetParent()->gameObject().GetComponent<engine::Image>()));
  toggle->Click();
  Slide();
  EXPECT_FALSE(panel.isMinimize);
  for (const engine::Image* row : panel._imgIncome) EXPECT_TRUE(Shown(*row));
}

class SettingsPanel : public PanelTest {
 protected:
  SettingsPanel() {
    // The gear button at the top right opens the panel.
    engine::GameObject* gear = run.scene->Find("SettingsButton");
    EXPECT_NE(gear, nullptr);
    EXPECT_FALSE(Shown(setting));
    if (gear != nullptr) gear->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(Shown(setting));
  }
  engine::AudioListener& Listener() const { return *run.world.audio->listener; }
  // A finger lands just inside the lower left corner of object (the backdrop's middle
  // lies under the box), and a frame runs.
  void PressOn(const engine::GameObject& object) {
    engine::Rect rect;
    ASSERT_TRUE(engine::ScreenRectOf(object, *hud.gameObject().GetComponent<engine::Canvas>(), rect));
    run.world.input->PressFinger(5, rect.min + glm::vec2(10.0f));
    run.Frames(1);
  }

  UIPanelSetting& setting = *hud.panelSetting;
  UIModuleToggleSwitch& sound = *setting.soundSwitch;
  UIModuleToggleSwitch& vibrate = *setting.vibrateSwitch;
};

TEST_F(SettingsPanel, SoundSwitchMutesTheListenerAndShowsItsPicture) {
  ASSERT_TRUE(sound.IsOn());
  ASSERT_TRUE(Listener().GetEnabled());
  EXPECT_TRUE(sound.onSwitch->activeSelf());
  EXPECT_FALSE(sound.offSwitch->activeSelf());

  sound.toggleSwich->Click();
  EXPECT_FALSE(Listener().GetEnabled());
  EXPECT_FALSE(run.world.sound->ListenerEnabled());
  EXPECT_FALSE(sound.onSwitch->activeSelf());
  EXPECT_TRUE(sound.offSwitch->activeSelf());

  sound.toggleSwich->Click();
  EXPECT_TRUE(Listener().GetEnabled());
  EXPECT_TRUE(run.world.sound->ListenerEnabled());
  EXPECT_TRUE(sound.onSwitch->activeSelf());
}

TEST_F(SettingsPanel, VolumeZeroLeavesTheSoundSwitchOn) {
  setting.soundVol->SetValue(0.0f);
  EXPECT_FLOAT_EQ(engine::AudioListener::GetVolume(), 0.0f);
  EXPECT_TRUE(sound.IsOn());
  EXPECT_TRUE(Listener().GetEnabled());
  setting.soundVol->SetValue(0.4f);
  EXPECT_FLOAT_EQ(run.world.sound->Volume(), 0.4f);
}

TEST_F(SettingsPanel, VibrationFollowsTheSwitchsLastState) {
  const bool start = vibrate.IsOn();
  vibrate.toggleSwich->Click();
  EXPECT_EQ(game.PlayerSaveData.vibrateOn, !start);
  vibrate.toggleSwich->Click();
  EXPECT_EQ(vibrate.IsOn(), start);
  EXPECT_EQ(game.PlayerSaveData.vibrateOn, start);
  EXPECT_EQ(vibrate.onSwitch->activeSelf(), start);
}

TEST_F(SettingsPanel, APressOnACloseAreaHidesThePanelAtOnce) {
  // The cross and the dimmed backdrop around the box both close it, on the press itself.
  for (const char* area : {"Close", "Backdrop"}) {
    SCOPED_TRACE(area);
    hud.OpenUI(&setting.gameObject());
    const engine::GameObject* found = nullptr;
    for (engine::Transform* child : setting.transform().GetChildren())
      if (child->gameObject().name == area) found = &child->gameObject();
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->GetComponent<UIPanelClose>(), nullptr);
    PressOn(*found);
    EXPECT_FALSE(Shown(setting));
    EXPECT_FALSE(sound.toggleSwich->IsInteractable());
    run.world.input->ReleaseFinger(5, {0.0f, 0.0f});
    run.Frames(1);
  }
}

TEST_F(PanelTest, NetworkPanelStartsHiddenAndThePlayerCanCloseIt) {
  engine::GameObject& panel = *hud._internetRequirePanel;
  EXPECT_FALSE(panel.activeSelf());
  hud.OpenUI(&panel);
  ASSERT_TRUE(panel.activeSelf());
  engine::Text* message = panel.GetComponentInChildren<engine::Text>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->GetText(), "No internet connection. Please connect to keep playing.");
  engine::Button* close = panel.GetComponentInChildren<engine::Button>();
  ASSERT_NE(close, nullptr);
  close->Click();
  EXPECT_FALSE(panel.activeSelf());
}

}  // namespace
