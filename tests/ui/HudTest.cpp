// The HUD on the real scene: prices, "MAX", interactable flags, the next-map label and
// lock, map buttons, the income panel, the tutorial hand, the catalogue and the clicks.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/IntMath.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/store/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetRaycast.h"
#include "game/GameFixture.h"
#include "road/BallControl.h"
#include "road/PoolManager.h"
#include "road/RoadTestSupport.h"
#include "road/RoadManager.h"
#include "services/VelkGameCore.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIManager.h"
#include "ui/UIPanelIncome.h"
#include "ui/UIPanelSetting.h"
#include "ui/UIPopupBall.h"
#include "ui/UIUnlockButton.h"

namespace {

using testing_support::TempDir;

class HudTest : public testing::Test {
 protected:
  TempDir dir;
  GameRun run{dir.Str()};
  GameManager& game = *run.world.gameManager;
  UIManager& hud = *run.world.hud;
  RoadManager& road0 = *run.world.roads[0];

  static void SetMoney(int money) { engine::PlayerPrefs::SetInt("Money", money); }
  static int Money() { return engine::PlayerPrefs::GetInt("Money", 0); }
  static const std::string& Label(const UIUnlockButton* b) { return b->_costToUnlock->GetText(); }
  static bool Interactable(const UIUnlockButton* b) { return b->_btn->interactable; }
  static bool Shown(const UIUnlockButton* b) { return b->gameObject().activeSelf(); }
  UIBallTypeOnMap& Cell(int level) { return *hud.ballLayout->ListBallType()[static_cast<std::size_t>(level)]; }
  // Switches to map m (unlocking what it must) and runs a frame.
  void GoToMap(int m) {
    while (game.currentMapId < m) {
      if (!game.CheckMapUnlocked()) game.ChangeMap(+1);
      game.ChangeMap(+1);
    }
    run.Frames(1);
  }
};

TEST_F(HudTest, FirstFrameShowsMoneyPricesAndFlags) {
  EXPECT_EQ(UIManager::Instance(), &hud);
  EXPECT_EQ(hud._txtGold->GetText(), "$120");
  const int ballPrice = road0.CalcPriceCost(ButtonType::ADDBALL);
  EXPECT_EQ(hud._btnAddBall->_cost, ballPrice);
  EXPECT_EQ(Label(hud._btnAddBall), std::string("$").append(std::to_string(ballPrice)));
  EXPECT_TRUE(Interactable(hud._btnAddBall));
  // One ball on the road: nothing to merge, but the price is still shown.
  EXPECT_FALSE(Interactable(hud._btnMergeBall));
  EXPECT_EQ(Label(hud._btnMergeBall), std::string("$").append(std::to_string(road0.CalcPriceCost(ButtonType::MERGEBALL))));
  EXPECT_EQ(Label(hud._btnNextmap), "$8M");
  EXPECT_FALSE(Interactable(hud._btnNextmap));
  EXPECT_FALSE(Shown(hud._btnPrevMap));
  EXPECT_TRUE(Shown(hud._btnNextmap));
  hud._btnAddBall->SetPriceText(0);
  EXPECT_EQ(Label(hud._btnAddBall), "$0");
}

TEST_F(HudTest, FirstFrameOffersAreInPlaceAndWired) {
  struct Offer {
    const UIButtonOffer* offer;
    const char* title;
  };
  for (const Offer o :
       {Offer{hud._btnRwExtraBall, "+BALL"}, Offer{hud._btnRwSpeed, "SPEED"}, Offer{hud._btnRwSpecialBall, "OFFER"}}) {
    ASSERT_NE(o.offer, nullptr);
    SCOPED_TRACE(o.title);
    ASSERT_NE(o.offer->_btn, nullptr);
    EXPECT_TRUE(o.offer->_btn->IsInteractable() || o.offer == hud._btnRwSpecialBall);
    EXPECT_TRUE(o.offer->_btn->onClick.HasCallbacks());
    EXPECT_EQ(o.offer->txtBtn->GetText(), o.title);
    // The scene's durations, in real seconds.
    EXPECT_FLOAT_EQ(o.offer->OfferLastTimes, 30.0f);
    EXPECT_FLOAT_EQ(o.offer->OfferCoolDown, 60.0f);
  }
  const UIButtonOffer& special = *hud._btnRwSpecialBall;
  const int price = road0.CalcSpecialPrice();
  EXPECT_EQ(special.specialBallprice, price);
  EXPECT_EQ(special.txtPrice->GetText(),
            std::string("$").append(VelkCore::VelkGameCore::ConvertLongNumToMoneyText(price, 2)));
  EXPECT_EQ(special._btn->interactable, Money() >= price);
  EXPECT_EQ(special.ImgSpecialBall->sprite, "special_0");
  EXPECT_EQ(hud._btnRwExtraBall->ballOfferAnim->CurrentState(), "Ball0_1");
  EXPECT_FALSE(hud.panelSetting->gameObject().activeSelf());
  EXPECT_FALSE(hud._internetRequirePanel->activeSelf());
  // Like the action buttons, the offers make way for the new-ball popup.
  hud.buttonGroup->SetActive(false);
  EXPECT_FALSE(hud._btnRwSpeed->_btn->IsInteractable());
  hud.buttonGroup->SetActive(true);
}

TEST_F(HudTest, ExactlyThePriceIsEnough) {
  for (UIUnlockButton* button : {hud._btnAddBall, hud._btnAddPin, hud._btnAddRoute}) {
    const int price = road0.CalcPriceCost(button->_buttonType);
    SCOPED_TRACE(price);
    SetMoney(price - 1);
    hud.UpdateButtonPrice();
    EXPECT_FALSE(Interactable(button));
    SetMoney(price);
    hud.UpdateButtonPrice();
    EXPECT_TRUE(Interactable(button));
  }
}

TEST_F(HudTest, AtTheLimitTheLabelReadsMaxWhateverTheMoney) {
  SetMoney(2000000000);
  road0.expandTimes = road0.roadModel.MaxExpends;
  while (!road0.IsMaxPin()) road0.AddPin();
  // The ball limit counts the balls on the road and in the queue.
  while (!road0.IsMaxBall()) road0.AddBallToQueueList(road0._ballModelToAdd, nullptr, false);
  hud.UpdateButtonPrice();
  for (const UIUnlockButton* button : {hud._btnAddBall, hud._btnAddPin, hud._btnAddRoute}) {
    EXPECT_EQ(Label(button), "MAX");
    EXPECT_FALSE(Interactable(button));
  }
}

TEST_F(HudTest, NegativeMoneyDisablesEveryPricedButton) {
  hud.SubtractMoney(1000, PurchaseKind::Ball);
  EXPECT_EQ(Money(), 120 - 1000);
  hud.UpdateButtonPrice();
  EXPECT_EQ(hud._txtGold->GetText(), "$-880");
  for (const UIUnlockButton* button : {hud._btnAddBall, hud._btnAddPin, hud._btnAddRoute, hud._btnMergeBall})
    EXPECT_FALSE(Interactable(button));
  // A cost far past the bottom of the range sticks there instead of wrapping.
  SetMoney(-2000000000);
  hud.SubtractMoney(2000000000, PurchaseKind::Ball);
  EXPECT_EQ(Money(), INT32_MIN);
}

TEST_F(HudTest, SlimeAndFruitMapsChargeThirtyPercentMore) {
  struct Case {
    int map;
    bool surcharge;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(c.map);
    GoToMap(c.map);
    RoadManager& road = *game.RoadManager();
    for (const UIUnlockButton* button : {hud._btnAddBall, hud._btnAddPin, hud._btnAddRoute, hud._btnMergeBall}) {
      const int base = road.CalcPriceCost(button->_buttonType);
      const int expected = c.surcharge ? static_cast<int>(static_cast<double>(base) * 1.3) : base;
      EXPECT_EQ(button->_cost, expected);
    }
  }
  // The first pin on a slime map: 20 becomes 26.
  EXPECT_EQ(run.world.roads[1]->CalcPriceCost(ButtonType::ADDPIN), 20);
}

TEST_F(HudTest, NextMapLabelCostAndLock) {
  UIUnlockButton& next = *hud._btnNextmap;
  engine::Image& face = *next._btn->image;
  const std::string sceneSprite = face.sprite;
  SetMoney(7999999);
  run.Frames(1);
  EXPECT_EQ(Label(&next), "$8M");
  EXPECT_EQ(next._cost, 8000000);
  EXPECT_FALSE(Interactable(&next));
  EXPECT_EQ(face.sprite, sceneSprite);  // a locked, unaffordable map keeps its look

  SetMoney(8000000);
  run.Frames(1);
  EXPECT_TRUE(Interactable(&next));
  EXPECT_TRUE(next.imgLock->activeSelf());
  EXPECT_EQ(face.sprite, next.enoughMoneySprite);

  // The click pays and unlocks; the next press is free and switches.
  next._btn->Click();
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(game.PlayerSaveData.numMapUnlock, 2);
  run.Frames(1);
  EXPECT_EQ(Label(&next), "");
  EXPECT_EQ(next._cost, 0);
  EXPECT_TRUE(Interactable(&next));
  EXPECT_FALSE(next.imgLock->activeSelf());
  EXPECT_EQ(face.sprite, next.unlockedSprite);
  next._btn->Click();
  EXPECT_EQ(game.currentMapId, 1);

  run.Frames(1);
  EXPECT_EQ(Label(&next), "$200M");
  EXPECT_EQ(next._cost, 200000000);
  EXPECT_TRUE(Shown(hud._btnPrevMap));

  // On the last map the label is emptied and the cost kept.
  game.ChangeMap(+1);
  game.ChangeMap(+1);
  run.Frames(1);
  EXPECT_EQ(game.currentMapId, 2);
  EXPECT_EQ(next.GetNextMapCost(), 200000000);
  EXPECT_EQ(Label(&next), "");
  EXPECT_FALSE(Shown(&next));
  EXPECT_TRUE(Shown(hud._btnPrevMap));
  hud.DisableChangeMapBtn(true);
  EXPECT_FALSE(Shown(&next));  // no map to go to: never shown
}

TEST_F(HudTest, PriceButtonsPayTheirLabelAndAct) {
  const int price = hud._btnAddBall->_cost;
  hud._btnAddBall->_btn->Click();
  EXPECT_EQ(Money(), 120 - price);
  EXPECT_EQ(road0.addBallCount, 1);
  EXPECT_EQ(road0.QueueBalls.size(), 1u);

  SetMoney(0);
  run.Frames(1);
  hud._btnAddPin->_btn->Click();  // not interactable: nothing happens
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(road0.addPinCount, 0);
}

// Two fingers lift in one frame, the first on the previous-map button: the switch
// reprices the HUD before the second press is handled, so that press is of a label that
// no longer stands (the other map's price, for the other map's road). It is ignored:
// nothing is charged for it and nothing bought on either map; the player sees the new
// price and may press again.
TEST(HudTwoFingers, APressOnALabelThatAMapSwitchRepricedInItsFrameIsIgnored) {
  struct Case {
    const char* name;
    engine::Button* (*button)(UIManager&);
  };
  const Case cases[] = {
      {"AddBall", [](UIManager& h) { return h._btnAddBall->_btn; }},
      {"AddPin", [](UIManager& h) { return h._btnAddPin->_btn; }},
      {"OfferSpecial", [](UIManager& h) { return h._btnRwSpecialBall->_btn; }},
  };
  for (const Case& c : cases) {
    TempDir caseDir;
    GameRun g(caseDir.Str());
    GameManager& gm = *g.world.gameManager;
    UIManager& h = *g.world.hud;
    g.Frames(1);
    gm.ChangeMap(+1);
    gm.ChangeMap(+1);
    ASSERT_EQ(gm.currentMapId, 1);
    engine::PlayerPrefs::SetInt("Money", 100000000);
    g.Frames(2);
    const int onMap1 = c.button(h) == h._btnRwSpecialBall->_btn ? h._btnRwSpecialBall->specialBallprice : 0;
    const std::int64_t charged = g.world.gameManager->moneyFlows.charged;
    const int prevCost = h._btnPrevMap->_cost;
    const auto centre = [](engine::Button& b) {
      engine::Rect rect;
      EXPECT_TRUE(engine::ScreenRectOf(b.gameObject(), *engine::FindCanvas(b.gameObject()), rect));
      return rect.Center();
    };
    engine::Button& second = *c.button(h);
    ASSERT_TRUE(second.interactable) << c.name;
    const glm::vec2 prev = centre(*h._btnPrevMap->_btn);
    const glm::vec2 other = centre(second);
    g.world.input->PressFinger(1, prev);
    g.world.input->PressFinger(2, other);
    g.Frames(1);
    g.world.input->ReleaseFinger(1, prev);
    g.world.input->ReleaseFinger(2, other);
    g.Frames(1);
    ASSERT_EQ(gm.currentMapId, 0) << c.name;
    EXPECT_EQ(gm.moneyFlows.charged - charged, prevCost) << c.name;
    for (const RoadManager* r : g.world.roads) {
      EXPECT_EQ(r->addBallCount, 0) << c.name;
      EXPECT_EQ(r->addPinCount, 0) << c.name;
    }
    EXPECT_FALSE(h._btnRwSpecialBall->onSpecialBall) << c.name;
    if (onMap1 != 0) {
      EXPECT_NE(h._btnRwSpecialBall->specialBallprice, onMap1) << "the maps' prices differ";
    }
  }
}

// The buttons' flags are refreshed once a frame: a second press in the same frame must
// not spend money an earlier one took, nor fill the road past its limit.
TEST(HudTwoFingers, ALaterPressOfTheSameFrameNeverOverspendsNorOverfills) {
  TempDir dir;
  GameRun g(dir.Str());
  UIManager& h = *g.world.hud;
  RoadManager& road = *g.world.roads[0];
  g.Frames(2);
  const auto centre = [](engine::Button& b) {
    engine::Rect rect;
    EXPECT_TRUE(engine::ScreenRectOf(b.gameObject(), *engine::FindCanvas(b.gameObject()), rect));
    return rect.Center();
  };
  // Money for either purchase, not for both.
  const int ball = h._btnAddBall->_cost;
  const int pin = h._btnAddPin->_cost;
  engine::PlayerPrefs::SetInt("Money", ball + pin - 1);
  g.Frames(1);
  ASSERT_TRUE(h._btnAddBall->_btn->interactable);
  ASSERT_TRUE(h._btnAddPin->_btn->interactable);
  const std::int64_t charged = g.world.gameManager->moneyFlows.charged;
  const glm::vec2 a = centre(*h._btnAddBall->_btn);
  const glm::vec2 b = centre(*h._btnAddPin->_btn);
  g.world.input->PressFinger(1, a);
  g.world.input->PressFinger(2, b);
  g.Frames(1);
  g.world.input->ReleaseFinger(1, a);
  g.world.input->ReleaseFinger(2, b);
  g.Frames(1);
  EXPECT_EQ(road.addBallCount + road.addPinCount, 1);
  const std::int64_t spent = g.world.gameManager->moneyFlows.charged - charged;
  EXPECT_TRUE(spent == ball || spent == pin) << spent;
  EXPECT_GE(engine::PlayerPrefs::GetInt("Money", 0), 0);

  // A road one ball short of its limit that an offer fills in the frame of the press.
  engine::PlayerPrefs::SetInt("Money", 100000000);
  road.IsMaxBall();
  ASSERT_TRUE(road_test::FillRoad(g, road, static_cast<std::size_t>(road.MaxBall - 1)));
  g.Frames(1);
  ASSERT_TRUE(h._btnAddBall->_btn->interactable);
  const int bought = road.addBallCount;
  road.AddBallToQueueList(road._ballModelToAdd, nullptr, false);
  h._btnAddBall->_btn->Click();
  EXPECT_EQ(road.addBallCount, bought);
  road.IsMaxBall();
  EXPECT_EQ(road.CurrentTotalBall, road.MaxBall);
}

TEST_F(HudTest, IncomePanelAppliesSpeedFactorsToEveryMap) {
  UIPanelIncome& panel = *hud.panelIncome;
  engine::GameObject& extra = run.scene->CreateObject("ExtraIncome");
  auto& extraLabel = extra.AddComponent<engine::Text>();
  panel._txtIncome.push_back(&extraLabel);
  panel._txtIncome.insert(panel._txtIncome.begin() + 1, nullptr);  // a missing label is skipped

  const float income0 = road0.CalcMapIncome();
  ASSERT_GT(income0, 0.0f);
  struct Case {
    float offer, tap, factor;
  };
  for (const Case c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{1, 3, 3}, Case{2, 3, 6}}) {
    game.speedOfferMultil = c.offer;
    game.speedTapMultil = c.tap;
    hud.CheckMapActiveIncome();
    std::string expected = "$";
    expected.append(VelkCore::VelkGameCore::ConvertLongNumToMoneyText(IntMath::ToInt(income0 * c.factor), 2));
    expected.append("/sec");
    EXPECT_EQ(panel._txtIncome[0]->GetText(), expected) << c.factor;
    EXPECT_EQ(extraLabel.GetText(), "$0/sec");
  }
  EXPECT_EQ(panel._imgIncome[0]->sprite, panel.activeSprite);
  EXPECT_EQ(panel._imgIncome[1]->sprite, panel.unActiveSprite);
}

TEST_F(HudTest, TutorialHandTakesAddBallThenAddPin) {
  SetMoney(100000);
  run.Frames(1);
  ASSERT_TRUE(hud.handGuide->gameObject().activeSelf());
  EXPECT_EQ(hud.handGuide->transform().GetParent(), &hud._btnAddBall->transform());
  EXPECT_EQ(hud.handGuide->GetAnchoredPosition(), glm::vec2(0.0f));

  hud._btnAddBall->_btn->Click();
  EXPECT_FALSE(hud.handGuide->gameObject().activeSelf());
  EXPECT_TRUE(game.PlayerSaveData.addBallGuide);
  run.Frames(1);
  EXPECT_TRUE(hud.handGuide->gameObject().activeSelf());
  EXPECT_EQ(hud.handGuide->transform().GetParent(), &hud._btnAddPin->transform());

  hud._btnAddPin->_btn->Click();
  run.Frames(1);
  // The merge guide waits for a possible merge.
  EXPECT_FALSE(hud.handGuide->gameObject().activeSelf());
}

TEST_F(HudTest, CatalogueCellsShowLevelIncomeAndLock) {
  UIBallTypeOnMap& level3 = Cell(2);
  EXPECT_EQ(level3._ballModelUI->Income, 25);
  road0.BallLevel = 2;
  level3.LoadModelUI();
  EXPECT_EQ(level3._ballLevel->GetText(), "Level 3");
  EXPECT_EQ(level3._income->GetText(), "25");
  EXPECT_TRUE(level3._isUnlock);
  EXPECT_FALSE(level3._lockModel->activeSelf());
  EXPECT_TRUE(level3._spriteModel->enabled);
  EXPECT_EQ(level3._spriteAnim->CurrentState(), "Ball0_3");

  UIBallTypeOnMap& level4 = Cell(3);
  level4.LoadModelUI();
  EXPECT_FALSE(level4._isUnlock);
  EXPECT_TRUE(level4._lockModel->activeSelf());
  EXPECT_FALSE(level4._spriteModel->enabled);
  EXPECT_FALSE(level4._numOfBallType->transform().GetParent()->gameObject().activeSelf());

  UIBallTypeOnMap& level1 = Cell(0);
  EXPECT_EQ(level1._numOfBallType->GetText(), "1");  // the start ball
  EXPECT_EQ(level1.balls.size(), 1u);
}

// Each count follows the road: balls that drop onto it, the three that a merge takes
// off it and the merged ball that comes back, another map's balls after a switch.
TEST_F(HudTest, CatalogueCountsFollowTheRoadsBalls) {
  const auto counts = [&] {
    std::string text;
    for (int level = 0; level < 3; ++level) text += Cell(level)._numOfBallType->GetText() + " ";
    return text;
  };
  ASSERT_EQ(counts(), "1 0 0 ");
  ASSERT_TRUE(road_test::FillRoad(run, road0, 3));
  run.Frames(1);
  EXPECT_EQ(counts(), "3 0 0 ");

  game.RoadMergeBall();
  ASSERT_TRUE(road0.onMerge);
  run.Frames(1);
  EXPECT_EQ(counts(), "0 0 0 ") << "the merge took its balls off the road";
  ASSERT_TRUE(road_test::RunUntil(run, [&] { return !road0.onMerge && road0.BallsOnMap().size() == 1; }, 5 * 60));
  run.Frames(1);
  EXPECT_EQ(counts(), "0 1 0 ");

  GoToMap(1);
  EXPECT_EQ(counts(), "1 0 0 ");
  game.ChangeMap(-1);
  run.Frames(1);
  EXPECT_EQ(counts(), "0 1 0 ");
}

// The same count of balls on the road with other levels: a ball's level changed where
// it stands, or a ball swapped for one of another level.
TEST_F(HudTest, CatalogueCountsFollowLevelsAtTheSameBallCount) {
  const auto counts = [&] {
    std::string text;
    for (int level = 0; level < 3; ++level) text += Cell(level)._numOfBallType->GetText() + " ";
    return text;
  };
  BallControl& other = run.scene->CreateObject("Ball").AddComponent<BallControl>();
  other.SetBallModel(0, BallModelType::LEVEL2);
  run.Frames(1);
  ASSERT_EQ(counts(), "1 0 0 ");
  BallControl& first = *road0.BallsOnMap().front();
  first.SetBallModel(0, BallModelType::LEVEL3);
  run.Frames(1);
  EXPECT_EQ(counts(), "0 0 1 ");
  ASSERT_EQ(Cell(2).balls.size(), 1u);

  // Swapped and put back before a frame checks where every ball stands.
  road0._ballsOnMap.front() = &other;
  hud.ballLayout->FindBallsOnMap();
  EXPECT_EQ(counts(), "0 1 0 ");
  ASSERT_EQ(Cell(1).balls.size(), 1u);
  EXPECT_EQ(Cell(1).balls.front(), &other);
  road0._ballsOnMap.front() = &first;
  hud.ballLayout->FindBallsOnMap();
  EXPECT_EQ(counts(), "0 0 1 ");
}

TEST_F(HudTest, UnlockingANewLevelOpensThePopupAndHidesTheButtons) {
  UIBallLayout& layout = *hud.ballLayout;
  // Already unlocked: the level passed in comes back, no popup.
  EXPECT_EQ(layout.UnlockUIModel(BallModelType::LEVEL1, 0), 0);
  EXPECT_FALSE(hud.popupBall->gameObject().activeSelf());

  road0.BallLevel = 1;  // level 2 reached earlier, level 3 is the new one
  EXPECT_EQ(layout.UnlockUIModel(BallModelType::LEVEL3, 1), 2);
  EXPECT_TRUE(Cell(2)._isUnlock);
  ASSERT_TRUE(hud.popupBall->gameObject().activeSelf());
  EXPECT_EQ(hud.popupBall->_txtBallIncome->GetText(), "+$25");
  EXPECT_EQ(hud.popupBall->_ballAnim->CurrentState(), "Ball0_3");
  EXPECT_FALSE(hud.buttonGroup->activeSelf());

  run.world.popupClose->Click();
  EXPECT_FALSE(hud.popupBall->gameObject().activeSelf());
  EXPECT_TRUE(hud.buttonGroup->activeSelf());
}

TEST_F(HudTest, CatalogueFollowsTheMapOrItsOwnFieldWithoutARoad) {
  GoToMap(1);
  EXPECT_EQ(Cell(2)._ballModelUI->Map, 1);
  EXPECT_EQ(Cell(2)._ballModelUI->Income, 125);
  EXPECT_EQ(Cell(2)._spriteModel->sprite, hud.ballLayout->_lstSprtieBallType[1 * 8 + 2]);

  std::vector<BallControl*> before = Cell(0).balls;
  RoadManager* current = game.roadManager;
  game.roadManager = nullptr;
  hud.ballLayout->map = 2;
  hud.ballLayout->SetLstBallUI();
  Cell(0).FindBallTypeOnMap();
  EXPECT_EQ(Cell(2)._ballModelUI->Map, 2);
  EXPECT_EQ(Cell(0).balls, before);
  game.roadManager = current;
}

TEST_F(HudTest, AfterAMapSwitchTheCatalogueShowsThatMapsLocks) {
  road0.BallLevel = 3;
  for (UIBallTypeOnMap* cell : hud.ballLayout->ListBallType()) cell->LoadModelUI();
  ASSERT_TRUE(Cell(3)._isUnlock);
  GoToMap(1);
  EXPECT_TRUE(Cell(0)._isUnlock);
  EXPECT_FALSE(Cell(1)._isUnlock);
  EXPECT_FALSE(Cell(3)._isUnlock);
  EXPECT_TRUE(Cell(3)._lockModel->activeSelf());
  game.ChangeMap(-1);
  run.Frames(1);
  EXPECT_TRUE(Cell(3)._isUnlock);
}

TEST_F(HudTest, MoneyIconPunchesOncePerRun) {
  engine::TweenSystem& tweens = *run.world.tweens;
  engine::Transform& icon = hud._moneyIcon->transform();
  hud.ShakeMoneyIcon();
  EXPECT_TRUE(hud.onScale);
  const std::size_t running = tweens.ActiveCount();
  tweens.Advance(0.05f, 0.05f);
  EXPECT_NE(icon.GetLocalScale(), glm::vec3(1.0f));
  hud.ShakeMoneyIcon();  // ignored while the first punch runs
  EXPECT_EQ(tweens.ActiveCount(), running);
  tweens.Advance(0.3f, 0.3f);
  EXPECT_FALSE(hud.onScale);
  EXPECT_EQ(icon.GetLocalScale(), glm::vec3(1.0f));
}

TEST_F(HudTest, AdsNotReadyMessageRisesFadesAndResets) {
  engine::Text& message = *hud.txtAdsNotReady;
  const float startY = message.transform().GetPosition().y;
  hud.TestInterestialAD();
  EXPECT_TRUE(message.gameObject().activeSelf());
  run.Frames(60);
  EXPECT_GT(message.transform().GetPosition().y, startY + 100.0f);
  EXPECT_LT(message.GetAlpha(), 1.0f);
  run.Frames(70);
  EXPECT_FALSE(message.gameObject().activeSelf());
  EXPECT_EQ(message.GetAlpha(), 1.0f);
  EXPECT_EQ(message.gameObject().GetComponent<engine::RectTransform>()->GetAnchoredPosition(), glm::vec2(0.0f));
}

TEST_F(HudTest, AdapterStateAndScreens) {
  EXPECT_EQ(hud._state, UIState::IDLE);
  hud.OnWin();
  EXPECT_EQ(hud._state, UIState::WIN);
  hud.OnLose();
  EXPECT_EQ(hud._state, UIState::LOSE);
  hud.OpenUI(nullptr);  // a missing screen is ignored
  hud.CheatAddMoney();
  EXPECT_EQ(Money(), 1000000000);
  hud.MoneyChangeShow("+$5");
  EXPECT_EQ(hud.txtMoneyChange->GetText(), "+$5");
}

TEST_F(HudTest, TheCheatButtonShowsOnlyOnceEnabled) {
  ASSERT_NE(hud.addMoney, nullptr);
  EXPECT_FALSE(hud.isCheatOn);
  EXPECT_FALSE(hud.addMoney->gameObject().activeSelf());
  hud.EnableCheat();
  EXPECT_TRUE(hud.isCheatOn);
  EXPECT_TRUE(hud.addMoney->IsInteractable());
  hud.addMoney->Click();
  EXPECT_EQ(Money(), 1000000000);
}

}  // namespace
