#include "game/HudSetup.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "core/GameEnums.h"
#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/GridLayout.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/PointerDownArea.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Toggle.h"
#include "game/WidgetBuilders.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIManager.h"
#include "ui/UIModuleToggleSwitch.h"
#include "ui/UIPanelClose.h"
#include "ui/UIPanelIncome.h"
#include "ui/UIPanelSetting.h"
#include "ui/UIStartOver.h"
#include "ui/UIPopupBall.h"
#include "ui/UIUnlockButton.h"

namespace {

using namespace widgets;

// Canvas units are pixels of the reference phone screen (540 x 960).
constexpr glm::vec4 kPanel{0.08f, 0.09f, 0.16f, 0.78f};
constexpr glm::vec4 kGold{1.0f, 0.84f, 0.25f, 1.0f};
constexpr glm::vec4 kButtonFace{0.22f, 0.55f, 0.95f, 1.0f};
constexpr glm::vec4 kOfferFace{0.55f, 0.3f, 0.9f, 1.0f};
constexpr glm::vec4 kGreen{0.3f, 0.8f, 0.4f, 1.0f};
constexpr glm::vec4 kGrey{0.45f, 0.47f, 0.52f, 1.0f};
constexpr glm::vec4 kCountInk{0.75f, 0.8f, 0.9f, 1.0f};
constexpr glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};
// Boxes that sit over the game and hold their own controls are solid: the road turning
// behind a switch makes it hard to read.
constexpr glm::vec4 kSolidPanel{0.1f, 0.11f, 0.19f, 1.0f};
constexpr const char* kAdsNotReadyText = "No video ready yet. Try again soon!";
constexpr const char* kRoadFullText = "The road is full. Merge balls to make room!";
constexpr const char* kNoInternetText = "No internet connection. Please connect to keep playing.";

// The ad banner takes the bottom strip of the screen (60 points) for the whole run; the
// HUD's bottom rows sit above it.
constexpr float kBannerRoom = 62.0f;
// The map buttons stand above the column of offers at the right edge.
constexpr float kMapButtonHeight = 210.0f;
// The tutorial hand points up at the button from under its lower right corner, clear of
// the title and the price, which the player needs to read.
constexpr glm::vec2 kHandRest{40.0f, -60.0f};

// One animator state per map and level ("Ball0_1" ... "Ball2_8"), as the catalogue,
// the popup and the extra-ball offer play them.
void AddBallStates(engine::Animator& animator, int maps) {
  for (int m = 0; m < maps; ++m)
    for (int l = 1; l <= kBallLevelCount; ++l) animator.AddState("Ball" + std::to_string(m) + "_" + std::to_string(l));
}

std::string BallSprite(int map, int level) { return "ball_" + std::to_string(map) + "_" + std::to_string(level + 1); }

UIUnlockButton& MakePricedButton(engine::Scene& scene, std::string name, engine::Transform& parent, Anchor anchor,
                                 glm::vec2 position, glm::vec2 size, ButtonType type, std::string_view title,
                                 float priceSize = 20.0f) {
  engine::Image& face = MakeImage(scene, name, parent, anchor, position, size, "button_blue", kButtonFace);
  engine::GameObject& object = face.gameObject();
  auto& button = object.AddComponent<engine::Button>();
  button.image = &face;
  auto& priced = object.AddComponent<UIUnlockButton>();
  priced._btn = &button;
  priced._buttonType = type;
  MakeText(scene, name + "Title", object.transform(), kCentre, {0.0f, size.y * 0.18f}, {size.x, size.y * 0.4f}, title,
           18.0f);
  // The price keeps clear of the face's rounded edges, so the longest one still reads
  // as a label on a button.
  priced._costToUnlock = &MakeText(scene, name + "Price", object.transform(), kCentre, {0.0f, -size.y * 0.2f},
                                   {size.x - 16.0f, size.y * 0.4f}, "", priceSize, kGold);
  return priced;
}

UIBallTypeOnMap& MakeCatalogueCell(engine::Scene& scene, int level, engine::Transform& grid, int maps) {
  const glm::vec2 size{64.0f, 92.0f};
  engine::Image& frame =
      MakeImage(scene, "BallCell" + std::to_string(level + 1), grid, kTopLeft, {0.0f, 0.0f}, size, "cell", kPanel);
  frame.raycastTarget = false;
  engine::Transform& t = frame.transform();
  auto& cell = frame.gameObject().AddComponent<UIBallTypeOnMap>();
  cell._ballLevel = &MakeText(scene, "Level", t, kTop, {0.0f, -9.0f}, {64.0f, 16.0f}, "", 11.0f);
  cell._spriteModel = &MakeImage(scene, "Picture", t, kCentre, {0.0f, 6.0f}, {40.0f, 40.0f}, BallSprite(0, level));
  cell._spriteModel->raycastTarget = false;
  cell._spriteAnim = &cell._spriteModel->gameObject().AddComponent<engine::Animator>();
  AddBallStates(*cell._spriteAnim, maps);
  engine::Image& lock = MakeImage(scene, "Lock", t, kCentre, {0.0f, 6.0f}, {30.0f, 30.0f}, "lock");
  lock.raycastTarget = false;
  cell._lockModel = &lock.gameObject();
  // Two lines under the picture, each with its sign in front: how many roll ("x 3") and
  // what one of them earns at a pin ("$ 25"). The signs stand right against a shared
  // edge and the numbers start there, so the lines read as a small table.
  constexpr float kSignEdge = -13.0f;
  engine::RectTransform& countGroup = MakeRect(scene, "Count", t, kBottom, {0.0f, 24.0f}, {64.0f, 16.0f});
  engine::Text& times = MakeText(scene, "CountSign", countGroup.transform(), kCentre, {kSignEdge - 8.0f, 0.0f},
                                 {16.0f, 16.0f}, "\u00d7", 12.0f, kCountInk);
  times.alignment = engine::Text::Align::Right;
  cell._numOfBallType = &MakeText(scene, "CountText", countGroup.transform(), kCentre, {kSignEdge + 22.0f, 0.0f},
                                  {44.0f, 16.0f}, "0", 12.0f);
  cell._numOfBallType->alignment = engine::Text::Align::Left;
  engine::Text& dollar =
      MakeText(scene, "IncomeSign", t, kBottom, {kSignEdge - 8.0f, 9.0f}, {16.0f, 16.0f}, "$", 11.0f, kGold);
  dollar.alignment = engine::Text::Align::Right;
  cell._income = &MakeText(scene, "Income", t, kBottom, {kSignEdge + 22.5f, 9.0f}, {45.0f, 16.0f}, "", 11.0f, kGold);
  cell._income->alignment = engine::Text::Align::Left;
  return cell;
}

// The catalogue shows the current map: after a switch its cells load again, as if the
// catalogue had been shown anew, so their locks are the new map's (the cells read their
// lock state only when they load).
class CatalogueReload : public engine::Component {
 public:
  UIBallLayout* layout = nullptr;

  void Start() override {
    UIManager::_OnUpdateButton.Add(this, [this] {
      for (UIBallTypeOnMap* cell : layout->ListBallType())
        if (cell != nullptr) cell->LoadModelUI();
    });
  }
  void OnDestroy() override { UIManager::_OnUpdateButton.RemoveAll(this); }
};

UIPopupBall& MakePopup(engine::Scene& scene, engine::Transform& canvas, int maps, engine::Button*& close) {
  engine::Image& panel = MakeImage(scene, "PopupBall", canvas, kCentre, {0.0f, 40.0f}, {400.0f, 380.0f}, "panel", kPanel);
  engine::Transform& t = panel.transform();
  auto& popup = panel.gameObject().AddComponent<UIPopupBall>();
  MakeText(scene, "Title", t, kTop, {0.0f, -40.0f}, {360.0f, 50.0f}, "NEW BALL!", 34.0f, kGold);
  engine::Image& picture = MakeImage(scene, "Ball", t, kCentre, {0.0f, 20.0f}, {150.0f, 150.0f}, BallSprite(0, 1));
  picture.raycastTarget = false;
  popup._ballAnim = &picture.gameObject().AddComponent<engine::Animator>();
  AddBallStates(*popup._ballAnim, maps);
  popup._txtBallIncome = &MakeText(scene, "Income", t, kCentre, {0.0f, -80.0f}, {360.0f, 40.0f}, "", 28.0f, kGold);
  engine::Image& okFace = MakeImage(scene, "Close", t, kBottom, {0.0f, 50.0f}, {180.0f, 64.0f}, "button_green",
                                    glm::vec4(0.3f, 0.8f, 0.4f, 1.0f));
  auto& ok = okFace.gameObject().AddComponent<engine::Button>();
  ok.image = &okFace;
  MakeText(scene, "CloseText", okFace.transform(), kCentre, {0.0f, 0.0f}, {180.0f, 64.0f}, "GREAT!", 26.0f);
  ok.onClick.Add(&popup, [&popup] { popup.Close(); });
  close = &ok;
  return popup;
}

engine::Button& MakeButton(engine::Scene& scene, std::string name, engine::Transform& parent, Anchor anchor,
                           glm::vec2 position, glm::vec2 size, std::string sprite, glm::vec4 color,
                           std::string_view caption, float fontSize) {
  engine::Image& face = MakeImage(scene, name, parent, anchor, position, size, std::move(sprite), color);
  auto& button = face.gameObject().AddComponent<engine::Button>();
  button.image = &face;
  if (!caption.empty())
    MakeText(scene, name + "Text", face.transform(), kCentre, {0.0f, 0.0f}, size, caption, fontSize);
  return button;
}

// An offer button: its face, the label that counts down while the offer runs, and a
// picture in the middle (given back in icon) unless picture is empty.
UIButtonOffer& MakeOfferButton(engine::Scene& scene, std::string name, engine::Transform& parent, glm::vec2 position,
                               glm::vec2 size, std::string_view title, std::string picture, const SceneConfig& config,
                               engine::Image*& icon) {
  engine::Button& button =
      MakeButton(scene, name, parent, kRight, position, size, "button_purple", kOfferFace, "", 0.0f);
  engine::Transform& t = button.transform();
  auto& offer = button.gameObject().AddComponent<UIButtonOffer>();
  offer._btn = &button;
  offer.OfferLastTimes = config.OfferLastTimes;
  offer.OfferCoolDown = config.OfferCoolDown;
  offer.txtBtn = &MakeText(scene, name + "Title", t, kTop, {0.0f, -12.0f}, {size.x, 20.0f}, title, 15.0f);
  icon = nullptr;
  if (!picture.empty()) {
    icon = &MakeImage(scene, name + "Icon", t, kCentre, {0.0f, -2.0f}, {34.0f, 34.0f}, std::move(picture));
    icon->raycastTarget = false;
  }
  return offer;
}

// The rewarded offers carry a small mark: pressing them plays a video.
void AddVideoMark(engine::Scene& scene, UIButtonOffer& offer) {
  engine::Image& mark = MakeImage(scene, "VideoMark", offer.transform(), kBottomRight, {-16.0f, 11.0f}, {24.0f, 15.0f},
                                  "ad_video", glm::vec4(0.92f, 0.3f, 0.3f, 1.0f));
  mark.raycastTarget = false;
  MakeText(scene, "VideoMarkText", mark.transform(), kCentre, {0.0f, 0.0f}, {24.0f, 15.0f}, "AD", 10.0f);
}

// The extra ball's picture follows the state its animator plays ("Ball{map}_{level}").
void AddBallPictureStates(engine::Animator& animator, engine::Image& picture, int maps) {
  for (int m = 0; m < maps; ++m) {
    for (int l = 1; l <= kBallLevelCount; ++l) {
      std::string sprite = BallSprite(m, l - 1);
      animator.AddState("Ball" + std::to_string(m) + "_" + std::to_string(l),
                        [&picture, sprite = std::move(sprite)](engine::Animator&, float) {
                          if (picture.sprite != sprite) picture.sprite = sprite;
                        });
    }
  }
}

// A switch of the settings panel: a caption, and the toggle with its on and off pictures.
UIModuleToggleSwitch& MakeSwitch(engine::Scene& scene, std::string name, engine::Transform& parent, float y,
                                 std::string_view caption, bool on) {
  MakeText(scene, name + "Caption", parent, kCentre, {-70.0f, y}, {180.0f, 44.0f}, caption, 24.0f);
  engine::RectTransform& rect = MakeRect(scene, name, parent, kCentre, {100.0f, y}, {96.0f, 44.0f});
  engine::GameObject& object = rect.gameObject();
  auto& toggle = object.AddComponent<engine::Toggle>();
  toggle.isOn = on;
  auto& module = object.AddComponent<UIModuleToggleSwitch>();
  module.toggleSwich = &toggle;
  engine::Image& onPicture =
      MakeImage(scene, "On", object.transform(), kCentre, {0.0f, 0.0f}, {96.0f, 44.0f}, "switch_on", kGreen);
  onPicture.raycastTarget = false;
  MakeText(scene, "OnText", onPicture.transform(), kCentre, {0.0f, 0.0f}, {96.0f, 44.0f}, "ON", 20.0f);
  engine::Image& offPicture =
      MakeImage(scene, "Off", object.transform(), kCentre, {0.0f, 0.0f}, {96.0f, 44.0f}, "switch_off", kGrey);
  offPicture.raycastTarget = false;
  MakeText(scene, "OffText", offPicture.transform(), kCentre, {0.0f, 0.0f}, {96.0f, 44.0f}, "OFF", 20.0f);
  module.onSwitch = &onPicture.gameObject();
  module.offSwitch = &offPicture.gameObject();
  toggle.onValueChanged.Add(&module, [&module] { module.ToggleSwtichImage(); });
  module.ToggleSwtichImage();
  return module;
}

// An area that closes the panel it is a child of, the moment it is pressed.
void AddCloseArea(engine::GameObject& object) {
  object.AddComponent<engine::PointerDownArea>();
  object.AddComponent<UIPanelClose>();
}

// "Start over" under the settings box, and its question over the whole panel.
void AddStartOver(engine::Scene& scene, engine::Transform& panel) {
  engine::Button& ask = MakeButton(scene, "StartOver", panel, kCentre, {0.0f, -222.0f}, {200.0f, 48.0f},
                                   "button_grey", kGrey, "Start over", 22.0f);
  engine::Image& box = MakeImage(scene, "StartOverConfirm", panel, kCentre, {0.0f, 0.0f}, {320.0f, 180.0f}, "panel",
                                 glm::vec4(0.12f, 0.05f, 0.08f, 0.95f));
  engine::Transform& t = box.transform();
  MakeText(scene, "StartOverQuestion", t, kCentre, {0.0f, 40.0f}, {300.0f, 44.0f}, "Start over?", 28.0f, kGold);
  engine::Button& yes = MakeButton(scene, "StartOverYes", t, kCentre, {-70.0f, -40.0f}, {110.0f, 48.0f},
                                   "button_grey", glm::vec4(0.85f, 0.3f, 0.3f, 1.0f), "Yes", 22.0f);
  engine::Button& no = MakeButton(scene, "StartOverNo", t, kCentre, {70.0f, -40.0f}, {110.0f, 48.0f}, "button_grey",
                                  kGreen, "No", 22.0f);
  auto& startOver = ask.gameObject().AddComponent<UIStartOver>();
  startOver._btnStartOver = &ask;
  startOver._confirmPanel = &box.gameObject();
  startOver._btnYes = &yes;
  startOver._btnNo = &no;
  box.gameObject().SetActive(false);
}

// Hidden until the gear button opens it: the sound and vibration switches and the volume.
// A press outside the box or on its cross closes it.
UIPanelSetting& MakeSettings(engine::Scene& scene, engine::Transform& canvas) {
  engine::RectTransform& panel = MakeRect(scene, "PanelSetting", canvas, kStretch, {0.0f, 0.0f}, {0.0f, 0.0f});
  engine::Transform& root = panel.transform();
  auto& setting = panel.gameObject().AddComponent<UIPanelSetting>();
  // Past the screen's edges, so its rounded corners stay out of sight.
  engine::Image& backdrop = MakeImage(scene, "Backdrop", root, kStretch, {0.0f, 0.0f}, {800.0f, 800.0f}, "panel", kDim);
  AddCloseArea(backdrop.gameObject());

  engine::Image& box = MakeImage(scene, "Box", root, kCentre, {0.0f, 0.0f}, {380.0f, 360.0f}, "panel", kSolidPanel);
  engine::Transform& t = box.transform();
  MakeText(scene, "Title", t, kTop, {0.0f, -40.0f}, {340.0f, 50.0f}, "SETTINGS", 32.0f, kGold);
  setting.soundSwitch = &MakeSwitch(scene, "Sound", t, 60.0f, "Sound", true);
  setting.vibrateSwitch = &MakeSwitch(scene, "Vibration", t, -10.0f, "Vibration", true);

  MakeText(scene, "VolumeCaption", t, kCentre, {0.0f, -70.0f}, {340.0f, 36.0f}, "Volume", 22.0f);
  engine::RectTransform& track = MakeRect(scene, "Volume", t, kCentre, {0.0f, -112.0f}, {280.0f, 28.0f});
  auto& slider = track.gameObject().AddComponent<engine::Slider>();
  slider.minValue = 0.0f;
  slider.maxValue = 1.0f;
  slider.SetValue(1.0f);
  engine::Image& groove =
      MakeImage(scene, "Groove", track.transform(), kStretch, {0.0f, 0.0f}, {0.0f, 0.0f}, "slider_track", kGrey);
  groove.raycastTarget = false;
  engine::Image& fill =
      MakeImage(scene, "Fill", track.transform(), kStretch, {0.0f, 0.0f}, {0.0f, 0.0f}, "slider_fill", kGold);
  fill.raycastTarget = false;
  fill.fillAmount = slider.GetValue();
  // The knob the finger holds, at the end of the fill.
  const float trackWidth = track.sizeDelta.x;
  engine::Image& knob = MakeImage(scene, "Knob", track.transform(), kLeft, {0.0f, 0.0f}, {36.0f, 36.0f}, "dot_on", kWhite);
  knob.raycastTarget = false;
  engine::RectTransform* knobRect = knob.gameObject().GetComponent<engine::RectTransform>();
  const auto placeKnob = [knobRect, &slider, trackWidth] {
    const float span = slider.maxValue - slider.minValue;
    const float share = span > 0.0f ? (slider.GetValue() - slider.minValue) / span : 0.0f;
    knobRect->SetAnchoredPosition({share * trackWidth, 0.0f});
  };
  placeKnob();
  slider.onValueChanged.Add(&fill, [&fill, &slider, placeKnob] {
    fill.fillAmount = slider.GetValue();
    placeKnob();
  });
  setting.soundVol = &slider;

  // The cross sits on the box's corner but belongs to the panel, so it closes all of it.
  engine::Image& cross = MakeImage(scene, "Close", root, kCentre, {168.0f, 158.0f}, {48.0f, 48.0f}, "close",
                                   glm::vec4(0.9f, 0.3f, 0.3f, 1.0f));
  MakeText(scene, "CloseText", cross.transform(), kCentre, {0.0f, 0.0f}, {48.0f, 48.0f}, "X", 26.0f);
  AddCloseArea(cross.gameObject());
  AddStartOver(scene, root);
  // Carrying the progress to another device, where the platform offers it.
  setting.exportButton = &MakeButton(scene, "ExportSave", root, kCentre, {-96.0f, -292.0f}, {184.0f, 60.0f},
                                     "button_green", kGreen, "Export save", 22.0f);
  setting.importButton = &MakeButton(scene, "ImportSave", root, kCentre, {96.0f, -292.0f}, {184.0f, 60.0f},
                                     "button_green", kGreen, "Import save", 22.0f);
  setting.exportButton->gameObject().SetActive(false);
  setting.importButton->gameObject().SetActive(false);
  panel.gameObject().SetActive(false);
  return setting;
}

// Shown by the game controller while there is no network; the player may dismiss it.
engine::GameObject& MakeNoInternetPanel(engine::Scene& scene, engine::Transform& canvas, UIManager& hud) {
  // A little wider than the screen, so the strip runs from edge to edge.
  engine::Image& panel = MakeImage(scene, "InternetRequire", canvas, kFullWidth, {0.0f, 60.0f}, {120.0f, 240.0f},
                                   "panel", glm::vec4(0.05f, 0.05f, 0.1f, 0.92f));
  engine::Transform& t = panel.transform();
  MakeText(scene, "Message", t, kCentre, {0.0f, 40.0f}, {480.0f, 110.0f}, kNoInternetText, 26.0f);
  engine::GameObject* object = &panel.gameObject();
  engine::Button& ok =
      MakeButton(scene, "Close", t, kBottom, {0.0f, 50.0f}, {180.0f, 64.0f}, "button_green", kGreen, "OK", 26.0f);
  ok.onClick.Add(&hud, [&hud, object] { hud.CloseUI(object); });
  object->SetActive(false);
  return *object;
}

}  // namespace

void BuildHud(engine::Scene& scene, const SceneConfig& config, GameWorld& world) {
  GameManager& game = *world.gameManager;
  const int maps = static_cast<int>(config.maps.size());

  engine::GameObject& canvasObject = scene.CreateObject("HUD");
  auto& canvas = canvasObject.AddComponent<engine::Canvas>();
  canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
  canvas.sortingOrder = 10;
  engine::Transform& root = canvasObject.transform();
  UIManager& hud = canvasObject.AddComponent<UIManager>();
  world.hud = &hud;

  // Money, top centre.
  engine::Image& moneyBar = MakeImage(scene, "MoneyBar", root, kTop, {0.0f, -44.0f}, {250.0f, 60.0f}, "panel", kPanel);
  moneyBar.raycastTarget = false;
  hud._moneyIcon = &MakeImage(scene, "MoneyIcon", moneyBar.transform(), kLeft, {32.0f, 0.0f}, {44.0f, 44.0f}, "coin", kGold);
  hud._moneyIcon->raycastTarget = false;
  hud._txtGold = &MakeText(scene, "MoneyText", moneyBar.transform(), kCentre, {22.0f, 0.0f}, {190.0f, 50.0f}, "$0", 32.0f);
  hud.txtMoneyChange =
      &MakeText(scene, "MoneyChange", root, kTop, {0.0f, -92.0f}, {250.0f, 28.0f}, "", 18.0f, kGold);

  // Income per map, top left: one row per map, the current map's row lit. Each label
  // sits inside its row, so it slides and hides with it when the panel collapses to the
  // current map's row; the arrow beside the last row is the toggle.
  // Each row names its map; a map not yet unlocked shows a lock where its income goes.
  const glm::vec2 rowSize{170.0f, 26.0f};
  engine::RectTransform& incomeBox = MakeRect(scene, "PanelIncome", root, kTopLeft, {99.0f, -118.0f}, rowSize);
  auto& income = incomeBox.gameObject().AddComponent<UIPanelIncome>();
  income.activeSprite = "button_blue";
  income.unActiveSprite = "panel";
  income.distance = rowSize.y * 1.4f;
  for (int m = 0; m < maps; ++m) {
    engine::Image& row =
        MakeImage(scene, "IncomeRow" + std::to_string(m), incomeBox.transform(), kCentre,
                  {0.0f, -income.distance * static_cast<float>(m)}, rowSize, income.unActiveSprite, kPanel);
    row.raycastTarget = false;
    income._imgIncome.push_back(&row);
    engine::Text& name = MakeText(scene, "IncomeMap" + std::to_string(m), row.transform(), kLeft, {29.0f, 0.0f},
                                  {48.0f, rowSize.y - 6.0f}, "Map " + std::to_string(m + 1), 12.0f, kCountInk);
    name.alignment = engine::Text::Align::Left;
    engine::Text& value = MakeText(scene, "Income" + std::to_string(m), row.transform(), kRight, {-58.0f, 0.0f},
                                   {108.0f, rowSize.y - 4.0f}, "$0/sec", 15.0f);
    value.alignment = engine::Text::Align::Right;
    income._txtIncome.push_back(&value);
    engine::Image& lock =
        MakeImage(scene, "IncomeLock" + std::to_string(m), row.transform(), kRight, {-16.0f, 0.0f}, {18.0f, 18.0f}, "lock");
    lock.raycastTarget = false;
    income._lockIncome.push_back(&lock.gameObject());
  }
  engine::Button& incomeToggle = MakeButton(scene, "IncomeToggle", incomeBox.transform(), kCentre,
                                            {rowSize.x * 0.5f + 18.0f, -income.distance * static_cast<float>(maps - 1)},
                                            {26.0f, 26.0f}, "button_gold", kGold, "^", 18.0f);
  income._arrow = incomeToggle.image;
  incomeToggle.onClick.Add(&income, [&income] { income.ChangeIncomeView(); });
  hud.panelIncome = &income;

  // Settings at the top right, and the debug button that only a cheat run shows.
  engine::Button& gear = MakeButton(scene, "SettingsButton", root, kTopRight, {-38.0f, -44.0f}, {56.0f, 56.0f},
                                    "button_grey", kGrey, "\u2022\u2022\u2022", 20.0f);
  hud.addMoney = &MakeButton(scene, "AddMoney", root, kTopRight, {-108.0f, -44.0f}, {64.0f, 44.0f}, "button_gold",
                             kGold, "$$$", 20.0f);
  hud.addMoney->onClick.Add(&hud, [&hud] { hud.CheatAddMoney(); });
  hud.addMoney->gameObject().SetActive(hud.isCheatOn);

  // Map buttons at the sides; the next one carries a lock while its map is locked.
  hud._btnPrevMap = &MakePricedButton(scene, "PrevMap", root, kLeft, {44.0f, kMapButtonHeight},
                                      {76.0f, 76.0f},
                                      ButtonType::PREVIOUSMAP, "<", 17.0f);
  hud._btnNextmap = &MakePricedButton(scene, "NextMap", root, kRight, {-44.0f, kMapButtonHeight},
                                      {76.0f, 76.0f},
                                      ButtonType::NEXTMAP, ">", 17.0f);
  hud._btnNextmap->unlockedSprite = "button_blue";
  hud._btnNextmap->enoughMoneySprite = "button_gold";
  engine::Image& lock = MakeImage(scene, "Lock", hud._btnNextmap->transform(), kTop, {24.0f, -10.0f}, {28.0f, 28.0f}, "lock");
  lock.raycastTarget = false;
  hud._btnNextmap->imgLock = &lock.gameObject();

  // The action buttons along the bottom, the catalogue above them; both hide while the
  // new-ball popup is open.
  engine::RectTransform& group = MakeRect(scene, "ButtonGroup", root, kStretch, {0.0f, 0.0f}, {0.0f, 0.0f});
  hud.buttonGroup = &group.gameObject();
  const glm::vec2 buttonSize{122.0f, 104.0f};
  const float step = 130.0f;
  struct Action {
    const char* name;
    ButtonType type;
    const char* title;
  };
  const Action actions[] = {{"AddBall", ButtonType::ADDBALL, "Add Ball"},
                            {"AddPin", ButtonType::ADDPIN, "Add Pin"},
                            {"Merge", ButtonType::MERGEBALL, "Merge"},
                            {"AddRoute", ButtonType::ADDROUTE, "Add Loop"}};
  UIUnlockButton* made[4] = {};
  for (int i = 0; i < 4; ++i) {
    const float x = (static_cast<float>(i) - 1.5f) * step;
    made[i] = &MakePricedButton(scene, actions[i].name, group.transform(), kBottom, {x, 66.0f + kBannerRoom}, buttonSize,
                                actions[i].type, actions[i].title);
  }
  hud._btnAddBall = made[0];
  hud._btnAddPin = made[1];
  hud._btnMergeBall = made[2];
  hud._btnAddRoute = made[3];

  engine::RectTransform& catalogue =
      MakeRect(scene, "BallLayout", group.transform(), kBottom, {0.0f, 180.0f + kBannerRoom}, {8.0f * 66.0f, 92.0f});
  auto& grid = catalogue.gameObject().AddComponent<engine::GridLayout>();
  grid.cellSize = {64.0f, 92.0f};
  grid.spacing = {2.0f, 0.0f};
  grid.columns = kBallLevelCount;
  auto& layout = catalogue.gameObject().AddComponent<UIBallLayout>();
  layout._ballLayoutgroup = &grid;
  for (int m = 0; m < maps; ++m)
    for (int l = 0; l < kBallLevelCount; ++l) layout._lstSprtieBallType.push_back(BallSprite(m, l));
  for (int l = 0; l < kBallLevelCount; ++l) layout._lstBallUI.push_back(&MakeCatalogueCell(scene, l, catalogue.transform(), maps));
  grid.Layout();
  hud.ballLayout = &layout;
  catalogue.gameObject().AddComponent<CatalogueReload>().layout = &layout;

  // The offers, a column at the right edge between the map button and the catalogue:
  // an extra ball and a speed-up for a video, a special ball for money.
  const glm::vec2 offerSize{92.0f, 78.0f};
  engine::Image* icon = nullptr;
  UIButtonOffer& extra = MakeOfferButton(scene, "OfferBall", group.transform(), {-52.0f, -30.0f + kBannerRoom}, offerSize, "+BALL",
                                         BallSprite(0, 0), config, icon);
  extra.ballOfferAnim = &icon->gameObject().AddComponent<engine::Animator>();
  AddBallPictureStates(*extra.ballOfferAnim, *icon, maps);
  AddVideoMark(scene, extra);
  UIButtonOffer& speed =
      MakeOfferButton(scene, "OfferSpeed", group.transform(), {-52.0f, -116.0f + kBannerRoom}, offerSize, "SPEED", "", config, icon);
  char factor[16];
  std::snprintf(factor, sizeof factor, "\u00d7%g", static_cast<double>(config.speedOffer));
  MakeText(scene, "OfferSpeedFactor", speed.transform(), kCentre, {0.0f, -4.0f}, {offerSize.x, 32.0f}, factor, 26.0f,
           kGold);
  AddVideoMark(scene, speed);
  UIButtonOffer& special = MakeOfferButton(scene, "OfferSpecial", group.transform(), {-52.0f, -202.0f + kBannerRoom}, offerSize,
                                           "OFFER", "special_0", config, icon);
  special.ImgSpecialBall = icon;
  for (int m = 0; m < maps; ++m) special.SpriteSpecialBalls.push_back("special_" + std::to_string(m));
  special.txtPrice = &MakeText(scene, "OfferSpecialPrice", special.transform(), kBottom, {0.0f, 11.0f},
                               {offerSize.x, 18.0f}, "", 15.0f, kGold);
  hud._btnRwExtraBall = &extra;
  hud._btnRwSpeed = &speed;
  hud._btnRwSpecialBall = &special;

  // The tutorial hand: a pointer that bobs over the button it is attached to.
  engine::RectTransform& hand = MakeRect(scene, "HandGuide", root, kCentre, {0.0f, 0.0f}, {60.0f, 60.0f});
  engine::Image& handIcon = MakeImage(scene, "HandIcon", hand.transform(), kCentre, kHandRest, {54.0f, 54.0f}, "hand");
  handIcon.raycastTarget = false;
  auto& bob = handIcon.gameObject().AddComponent<engine::Animator>();
  bob.speedUnscaled = true;
  engine::RectTransform* handRect = handIcon.gameObject().GetComponent<engine::RectTransform>();
  bob.AddState("Bob", [handRect](engine::Animator&, float t) {
    const float phase = t * 5.0f;
    handRect->SetAnchoredPosition({kHandRest.x, kHandRest.y - 10.0f * std::fabs(std::sin(phase))});
  });
  bob.Play("Bob");
  hand.gameObject().SetActive(false);
  hud.handGuide = &hand;

  hud.popupBall = &MakePopup(scene, root, maps, world.popupClose);
  hud.popupBall->gameObject().SetActive(false);

  hud.txtAdsNotReady = &MakeText(scene, "AdsNotReady", root, kCentre, {0.0f, 0.0f}, {460.0f, 44.0f}, kAdsNotReadyText, 24.0f);
  hud.txtAdsNotReady->gameObject().SetActive(false);
  hud.txtRoadFull = &MakeText(scene, "RoadFull", root, kCentre, {0.0f, 0.0f}, {460.0f, 44.0f}, kRoadFullText, 24.0f);
  hud.txtRoadFull->gameObject().SetActive(false);

  // The panels over everything else: settings, then the network request on top.
  hud.panelSetting = &MakeSettings(scene, root);
  hud._settingUI = &hud.panelSetting->gameObject();
  gear.onClick.Add(&hud, [&hud] { hud.OpenUI(hud._settingUI); });
  hud._internetRequirePanel = &MakeNoInternetPanel(scene, root, hud);

  // The clicks: each priced button pays what its label shows, then acts.
  GameManager* controller = &game;
  const auto wire = [&hud](UIUnlockButton* button, std::function<void()> action) {
    button->_btn->onClick.Add(button, [&hud, button, action = std::move(action)] {
      if (button->RepricedByAPress() || !hud.StillPressable(*button)) return;
      const UIManager::PressScope press;
      button->SubtractPlayerMoney();
      action();
    });
  };
  wire(hud._btnAddBall, [controller] { controller->RoadAddBall(); });
  wire(hud._btnAddPin, [controller] { controller->RoadAddPin(); });
  wire(hud._btnMergeBall, [controller] { controller->RoadMergeBall(); });
  wire(hud._btnAddRoute, [controller] { controller->RoadAddRoute(); });
  wire(hud._btnNextmap, [controller] { controller->ChangeMap(+1); });
  wire(hud._btnPrevMap, [controller] { controller->ChangeMap(-1); });

  // Each offer runs its own operation and reports the press.
  extra._btn->onClick.Add(&extra, [&hud, &extra] {
    extra.OnClickOfferBallButton();
    hud.ButtonEventTracking("offer");
  });
  speed._btn->onClick.Add(&speed, [&hud, &speed] {
    speed.OnClickIncreaseSpeedButton();
    hud.ButtonEventTracking("speed");
  });
  special._btn->onClick.Add(&special, [&hud, &special] {
    const UIManager::PressScope press;
    special.OnClickSpecialBallButton();
    hud.ButtonEventTracking("special");
  });
}
