// The HUD's panels on the real scene: the income panel's collapse and expansion, the
// settings panel's switches, slider and close areas, and the network panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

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

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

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

// The volume slider's screen rectangle.
engine::Rect SliderRect(GameRun& run) {
  engine::Rect rect;
  EXPECT_TRUE(engine::ScreenRectOf(run.world.hud->panelSetting->soundVol->gameObject(),
                                   *run.world.hud->gameObject().GetComponent<engine::Canvas>(), rect));
  return rect;
}

// A drag of the volume slider by a finger, from its right end to the fraction t of it.
void DragVolumeTo(GameRun& run, float t) {
  const engine::Rect rect = SliderRect(run);
  const float y = (rect.min.y + rect.max.y) * 0.5f;
  const glm::vec2 to{rect.min.x + (rect.max.x - rect.min.x) * t, y};
  run.world.input->PressFinger(0, {rect.max.x - 1.0f, y});
  run.Frames(1);
  run.world.input->MoveFinger(0, to);
  run.Frames(1);
  run.world.input->ReleaseFinger(0, to);
  run.Frames(2);
}

UIPanelSetting& OpenSettings(GameRun& run) {
  UIPanelSetting& setting = *run.world.hud->panelSetting;
  run.world.hud->OpenUI(&setting.gameObject());
  run.Frames(1);
  return setting;
}

// The player switches the sound off and drags the volume down; both are in the save
// the moment the finger lifts, and the next start begins with them, the panel showing
// them. Silence chosen twice over (off, and the volume right down) comes back too.
TEST(SoundSettings, TheSwitchAndTheVolumeComeBackAtTheNextStart) {
  TempDir dir;
  {
    GameRun run(dir.Str());
    OpenSettings(run).soundSwitch->toggleSwich->Click();
    DragVolumeTo(run, 0.4f);
    EXPECT_NEAR(engine::AudioListener::GetVolume(), 0.4f, 0.01f);
  }
  const auto save = nlohmann::json::parse(ReadFile(dir / "playerdata.json"));
  EXPECT_EQ(save["soundOn"], false);
  EXPECT_NEAR(save["soundVol"].get<float>(), 0.4f, 0.01f);
  {
    GameRun run(dir.Str());
    UIPanelSetting& setting = *run.world.hud->panelSetting;
    EXPECT_FALSE(run.world.audio->listener->GetEnabled());
    EXPECT_NEAR(engine::AudioListener::GetVolume(), 0.4f, 0.01f);
    EXPECT_FALSE(setting.soundSwitch->IsOn());
    EXPECT_TRUE(setting.soundSwitch->offSwitch->activeSelf());
    EXPECT_NEAR(setting.soundVol->GetValue(), 0.4f, 0.01f);
    OpenSettings(run);
    DragVolumeTo(run, -0.5f);  // past the left end
    EXPECT_EQ(engine::AudioListener::GetVolume(), 0.0f);
  }
  GameRun run(dir.Str());
  EXPECT_FALSE(run.world.audio->listener->GetEnabled());
  EXPECT_EQ(engine::AudioListener::GetVolume(), 0.0f);
  UIPanelSetting& setting = OpenSettings(run);
  setting.soundSwitch->toggleSwich->Click();
  EXPECT_TRUE(run.world.audio->listener->GetEnabled());
}

// A save written by the game while the finger is still on the slider (a ball landing on
// the road saves the player record) holds the volume as it stands, and with it the
// switch as the panel shows it: on a first start the record still says "never chosen".
TEST(SoundSettings, ASaveWrittenDuringAVolumeDragHoldsTheVolumeAsItStands) {
  TempDir dir;
  {
    GameRun run(dir.Str());
    OpenSettings(run);
    const engine::Rect rect = SliderRect(run);
    const float y = (rect.min.y + rect.max.y) * 0.5f;
    run.world.input->PressFinger(0, {rect.max.x - 1.0f, y});
    run.Frames(1);
    run.world.input->MoveFinger(0, {rect.min.x + (rect.max.x - rect.min.x) * 0.3f, y});
    run.Frames(1);
    ASSERT_NEAR(run.world.hud->panelSetting->soundVol->GetValue(), 0.3f, 0.01f);
    run.world.gameManager->SavePlayerData();
    run.storage->Writer().Flush();
    const auto save = nlohmann::json::parse(ReadFile(dir / "playerdata.json"));
    EXPECT_NEAR(save["soundVol"].get<float>(), 0.3f, 0.01f);
    EXPECT_EQ(save["soundOn"], true);
  }
  GameRun run(dir.Str());
  EXPECT_TRUE(run.world.audio->listener->GetEnabled());
  EXPECT_NEAR(engine::AudioListener::GetVolume(), 0.3f, 0.01f);
  EXPECT_NEAR(run.world.hud->panelSetting->soundVol->GetValue(), 0.3f, 0.01f);
}

struct StartCase {
  const char* what;
  std::function<void(nlohmann::ordered_json&)> edit;
  bool listenerOn;
  float volume;
};

// What a save says about the sound at start; saves that never held a choice (written
// before the settings were kept, or without the members) start with sound on at full
// volume, as the panel shows it.
TEST(SoundSettings, TheStartFollowsTheSaveOrKeepsTheDefaults) {
  const StartCase cases[] = {
      {"as a first start wrote it", [](nlohmann::ordered_json&) {}, true, 1.0f},
      {"without the members", [](nlohmann::ordered_json& s) { s.erase("soundOn"), s.erase("soundVol"); }, true, 1.0f},
      {"sound off", [](nlohmann::ordered_json& s) { s["soundOn"] = false, s["soundVol"] = 0.6f; }, false, 0.6f},
      {"a lower volume", [](nlohmann::ordered_json& s) { s["soundOn"] = true, s["soundVol"] = 0.25f; }, true, 0.25f},
      {"a volume past the slider's end", [](nlohmann::ordered_json& s) { s["soundOn"] = true, s["soundVol"] = 7.0f; },
       true, 1.0f},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    { GameRun first(dir.Str()); }
    auto save = nlohmann::ordered_json::parse(ReadFile(dir / "playerdata.json"));
    c.edit(save);
    WriteFile(dir / "playerdata.json", save.dump());
    GameRun run(dir.Str());
    UIPanelSetting& setting = *run.world.hud->panelSetting;
    EXPECT_EQ(run.world.audio->listener->GetEnabled(), c.listenerOn);
    EXPECT_EQ(setting.soundSwitch->IsOn(), c.listenerOn);
    EXPECT_FLOAT_EQ(engine::AudioListener::GetVolume(), c.volume);
    EXPECT_FLOAT_EQ(setting.soundVol->GetValue(), c.volume);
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
