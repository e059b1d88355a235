/*
 * Reads the stored money and the current road's prices and limits, and pushes them into labels,
 * interactable flags and visibility. Start fills the HUD once and subscribes its refreshers to the
 * shared hooks, so a refresh is asked for by invoking a hook; OnDestroy unsubscribes them.
 * UpdateButtonPrice is the central pass: it reads the balance once, then settles the priced
 * buttons, the merge, the next map and the special ball in that order. SubtractMoney changes only
 * the stored balance and the money flows, so the label shows the new amount from the next refresh
 * on.
 */
#include "ui/UIManager.h"

#include "core/GameManager.h"
#include "core/IntMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/store/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "road/RoadManager.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GoogleAdmobManager.h"
#include "ui/MoneyText.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIPanelIncome.h"
#include "ui/UIPanelSetting.h"
#include "ui/UIUnlockButton.h"

UIManager* UIManager::instance = nullptr;

namespace {

// The balance lives in PlayerPrefs under this key and is read afresh for each use, with 0 when
// nothing is stored.
constexpr const char* kUiMoneyKey = "Money";
constexpr int kCheatMoney = 1000000000;
constexpr float kAdsMessageRise = 300.0f;
constexpr float kAdsMessageSeconds = 2.0f;
// Lies outside the range of int, so no amount can equal it and a row's first comparison always
// leads to a write.
constexpr std::int64_t kIncomeNotShown = INT64_MIN;

// Null without a game manager, so callers test the result before using it.
RoadManager* CurrentRoad() {
  GameManager* game = GameManager::Instance();
  return game != nullptr ? game->RoadManager() : nullptr;
}

engine::Button* ButtonOf(UIUnlockButton* button) { return button != nullptr ? button->_btn : nullptr; }

void SetInteractable(engine::Button* button, bool interact) {
  if (button != nullptr) button->interactable = interact;
}

// True also means that both the button and its _btn exist, which TutorialHand relies on when it
// dereferences them.
bool IsInteractable(UIUnlockButton* button) {
  const engine::Button* b = ButtonOf(button);
  return b != nullptr && b->interactable;
}

void SetShown(UIUnlockButton* button, bool shown) {
  if (button != nullptr) button->gameObject().SetActive(shown);
}

}  // namespace

// Clears the shared pointer only if it is this object's own, so destroying a second HUD leaves the
// registered one reachable.
UIManager::~UIManager() {
  if (instance == this) instance = nullptr;
}

void UIManager::Awake() {
  if (instance == nullptr) instance = this;
}

void UIManager::Start() {
  SetGoldText(MoneyText(engine::PlayerPrefs::GetInt(kUiMoneyKey, 0), 2));
  // The game controller has loaded the save by now.
  if (panelSetting != nullptr) panelSetting->LoadSetting();
  if (ballLayout != nullptr) {
    ballLayout->SetLstBallUI();
    for (UIBallTypeOnMap* cell : ballLayout->ListBallType())
      if (cell != nullptr) cell->LoadModelUI();
  }
  // Only for its side effect: the road's merge candidates are fresh from the start.
  if (RoadManager* road = CurrentRoad()) road->CheckMergePossible();

  // The hooks are static and outlive this object, while the callbacks capture this; the owner
  // passed here is the key by which OnDestroy removes them.
  _OnUpdateButton.Add(this, [this] { CheckMapSelectButtonActive(); });
  _OnUpdateOfferButon.Add(this, [this] { CheckOfferButtonInteract(); });
  _OnUpdateSpecialBallPrice.Add(this, [this] { UpdateOfferSpecialPrice(); });
  _OnUpdatePriceButton.Add(this, [this] {
    if (!RefreshWaitsForFrame()) UpdateButtonPrice();
  });

  // Invoked only after the subscriptions above, otherwise these first calls would not reach this
  // HUD.
  _OnUpdateSpecialBallPrice.Invoke();
  _OnUpdatePriceButton.Invoke();
  _OnUpdateButton.Invoke();
  _OnUpdateOfferButon.Invoke();
  if (_btnNextmap != nullptr) _btnNextmap->GetNextMapCost();
}

void UIManager::OnDestroy() {
  _OnUpdateButton.RemoveAll(this);
  _OnUpdateOfferButon.RemoveAll(this);
  _OnUpdateSpecialBallPrice.RemoveAll(this);
  _OnUpdatePriceButton.RemoveAll(this);
}

// The returned text lives in a buffer that the next call overwrites, so use it at once. ShowMoney
// keeps its text in a buffer of its own, because that one must survive between refreshes.
const std::string& UIManager::MoneyText(int amount, int decimals, std::string_view suffix) {
  return ui_text::Money(text_, "$", amount, decimals, suffix);
}

// Finds the button by its type, not by the caller's pointer. A button whose _buttonType does not
// match the field it is wired to would therefore switch another button's flag.
void UIManager::CheckButtonInteractable(ButtonType type, bool interact) {
  switch (type) {
    case ButtonType::ADDBALL: SetInteractable(ButtonOf(_btnAddBall), interact); break;
    case ButtonType::ADDPIN: SetInteractable(ButtonOf(_btnAddPin), interact); break;
    case ButtonType::ADDROUTE: SetInteractable(ButtonOf(_btnAddRoute), interact); break;
    case ButtonType::MERGEBALL: SetInteractable(ButtonOf(_btnMergeBall), interact); break;
    case ButtonType::NEXTMAP: SetInteractable(ButtonOf(_btnNextmap), interact); break;
    case ButtonType::PREVIOUSMAP: SetInteractable(ButtonOf(_btnPrevMap), interact); break;
    case ButtonType::SPECIALBALL:
      if (_btnRwSpecialBall != nullptr) SetInteractable(_btnRwSpecialBall->_btn, interact);
      break;
  }
}

// Asks the stored money and the road directly instead of trusting the interactable flag. With 150
// in hand and two presses costing 100 each in one frame, the first leaves 50 and the second is
// refused here although its flag is still on. Buttons are told apart by address; one that is none
// of the four below, such as a map button, needs only the money.
bool UIManager::StillPressable(const UIUnlockButton& button) const {
  if (engine::PlayerPrefs::GetInt(kUiMoneyKey, 0) < button._cost) return false;
  RoadManager* road = CurrentRoad();
  if (road == nullptr) return true;
  if (&button == _btnAddBall) return !road->IsMaxBall();
  if (&button == _btnAddPin) return !road->IsMaxPin();
  if (&button == _btnAddRoute) return !road->IsMaxExpendRoute();
  if (&button == _btnMergeBall) return !road->onMerge;
  return true;
}

void UIManager::ShowMoney(int money) {
  // goldShown_ starts at 0, so without goldFormatted_ a first balance of 0 would count as already
  // formatted and show an empty text.
  if (!goldFormatted_ || money != goldShown_) {
    ui_text::Money(goldText_, "$", money, 2);
    goldShown_ = money;
    goldFormatted_ = true;
  }
  SetGoldText(goldText_);
}

// While the game is not active the answer is false even inside a physics step, so the price hook
// then refreshes at once.
bool UIManager::RefreshWaitsForFrame() const {
  const GameManager* game = GameManager::Instance();
  return engine::Time::InFixedStep() && game != nullptr && game->IsActive();
}

// Safe to repeat, since it derives the labels and flags anew from the money and the road. Without
// a road no limit applies, merging is off and the special price stays as it was.
void UIManager::UpdateButtonPrice() {
  // One reading of the money for every comparison below.
  const int money = engine::PlayerPrefs::GetInt(kUiMoneyKey, 0);
  ShowMoney(money);
  RoadManager* road = CurrentRoad();

  // Add ball, add pin, add route: "MAX" at the road's limit, whatever the money.
  struct Priced {
    UIUnlockButton* button;
    bool atLimit;
  };
  const Priced priced[] = {
      {_btnAddBall, road != nullptr && road->IsMaxBall()},
      {_btnAddPin, road != nullptr && road->IsMaxPin()},
      {_btnAddRoute, road != nullptr && road->IsMaxExpendRoute()},
  };
  for (const Priced& p : priced) {
    if (p.button == nullptr) continue;
    const int price = p.button->GetPriceCost();
    if (p.atLimit) {
      CheckButtonInteractable(p.button->_buttonType, false);
      if (p.button->_costToUnlock != nullptr) p.button->_costToUnlock->SetText("MAX");
    } else {
      p.button->SetPriceText(price);
      // Having exactly the cost is enough: 250 in hand keeps a button costing 250 pressable.
      CheckButtonInteractable(p.button->_buttonType, money >= p.button->_cost);
    }
  }

  // The road's merge check reads the cells' ball lists, so they are refreshed first.
  if (ballLayout != nullptr) {
    ballLayout->SetLstBallUI();
    ballLayout->FindBallsOnMap();
  }

  if (_btnMergeBall != nullptr) {
    const int price = _btnMergeBall->GetPriceCost();
    _btnMergeBall->SetPriceText(price);
    // Called before the money is looked at, because the check also refreshes the road's merge
    // candidates, and that should not depend on what the player can afford.
    const bool canMerge = road != nullptr && road->CheckMergePossible();
    // While a merge runs the road ignores another one, so a press would pay for nothing.
    const bool merging = road != nullptr && road->onMerge;
    CheckButtonInteractable(_btnMergeBall->_buttonType, canMerge && !merging && money >= _btnMergeBall->_cost);
  }

  if (_btnNextmap != nullptr) {
    const int cost = _btnNextmap->GetNextMapCost();
    GameManager* game = GameManager::Instance();
    const bool nextUnlocked = game != nullptr && game->CheckMapUnlocked();
    if (nextUnlocked) {
      // An unlocked next map is free; the flag is only ever raised here.
      if (money >= cost) CheckButtonInteractable(_btnNextmap->_buttonType, true);
      _btnNextmap->SetButtonSprite(true);
    } else if (money < cost) {
      CheckButtonInteractable(_btnNextmap->_buttonType, false);
    } else {
      CheckButtonInteractable(_btnNextmap->_buttonType, true);
      _btnNextmap->SetButtonSprite(false);
    }
  }

  if (_btnRwSpecialBall != nullptr) {
    // The label follows the road's special price as balls, pins and maps change it, so
    // the price shown is the price charged and the basis of the ride's pay-out.
    if (road != nullptr) {
      const int price = road->CalcSpecialPrice();
      // The label is rewritten only when the price has moved, as this pass runs every frame.
      if (price != _btnRwSpecialBall->specialBallprice) _btnRwSpecialBall->UpdateSpecialBallPrice(price);
    }
    // While a special ball runs or cools down, the offer's own tasks own its flag.
    if (!_btnRwSpecialBall->onSpecialBall)
      SetInteractable(_btnRwSpecialBall->_btn, money >= _btnRwSpecialBall->specialBallprice);
  }
}

// Hides a map button that leads nowhere. With three maps last is 2: map 0 shows only next, map 1
// shows both, map 2 shows only previous.
void UIManager::CheckMapSelectButtonActive() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr) return;
  const int last = static_cast<int>(game->ListMap().size()) - 1;
  SetShown(_btnPrevMap, game->currentMapId > 0);
  SetShown(_btnNextmap, game->currentMapId < last);
}

// Despite the name, active is the new visibility: false hides the buttons, true brings them back.
// A button at the end of the map list is left alone rather than hidden.
void UIManager::DisableChangeMapBtn(bool active) {
  GameManager* game = GameManager::Instance();
  if (game == nullptr) return;
  const int last = static_cast<int>(game->ListMap().size()) - 1;
  if (game->currentMapId < last) SetShown(_btnNextmap, active);
  if (game->currentMapId > 0) SetShown(_btnPrevMap, active);
}

void UIManager::ShakeMoneyIcon() {
  // onScale drops further shakes while one runs, so punches cannot pile up on a scale that is
  // already off its rest size.
  if (_moneyIcon == nullptr || onScale) return;
  engine::TweenSystem* tweens = engine::TweenSystem::Of(scene());
  if (tweens == nullptr) return;
  // Raised only once a tween system is known to exist; the tween's completion is what lowers it,
  // so raising it earlier could block the shake for good.
  onScale = true;
  engine::Transform* icon = &_moneyIcon->transform();
  tweens->PunchScale(*icon, glm::vec3(0.5f), 0.3f, 1, 1.0f).OnComplete([this, icon] {
    icon->SetLocalScale(glm::vec3(1.0f));
    onScale = false;
  });
}

// The caller must have checked handGuide. The parent is set first because the anchored position is
// measured against it; zero then puts the hand at its anchor on the button.
void UIManager::AttachHand(engine::Button& button) {
  handGuide->transform().SetParent(&button.transform(), true);
  handGuide->SetAnchoredPosition(glm::vec2(0.0f));
  handGuide->gameObject().SetActive(true);
}

// While the hand is visible it stays where it is, so the next guide is chosen only after something
// has hidden it. A pending guide whose button cannot be pressed is passed over in favour of one
// that can.
void UIManager::TutorialHand() {
  GameManager* game = GameManager::Instance();
  if (handGuide == nullptr || game == nullptr || handGuide->gameObject().activeSelf()) return;
  // Each pending guide takes the hand in turn, so the last one wins: add ball first,
  // then add pin, then merge.
  const PlayerData& record = game->PlayerSaveData;
  if (!record.mergeGuide && IsInteractable(_btnMergeBall)) AttachHand(*_btnMergeBall->_btn);
  if (!record.addPinGuide && IsInteractable(_btnAddPin)) AttachHand(*_btnAddPin->_btn);
  if (!record.addBallGuide && IsInteractable(_btnAddBall)) AttachHand(*_btnAddBall->_btn);
}

// Row i belongs to map i, and a row beyond the list of maps shows an income of 0. The Multil
// fields only tell whether a boost is on; speedTap and speedOffer are the factors applied. An
// income of 10 with factors 2 and 3, both boosts on, shows as 60.
void UIManager::CheckMapActiveIncome() {
  GameManager* game = GameManager::Instance();
  if (panelIncome == nullptr || game == nullptr) return;
  const auto& roads = game->ListMap();
  for (std::size_t i = 0; i < panelIncome->_txtIncome.size(); ++i) {
    engine::Text* label = panelIncome->_txtIncome[i];
    if (label == nullptr) continue;
    float income = i < roads.size() ? roads[i]->CalcMapIncome() : 0.0f;
    const bool offer = game->speedOfferMultil > 1.0f;
    const bool tap = game->speedTapMultil > 1.0f;
    if (offer && tap)
      income = income * game->speedTap * game->speedOffer;
    else if (offer)
      income = income * game->speedOffer;
    else if (tap)
      income = income * game->speedTap;
    // Compared after the conversion to int, so a change too small to move the whole amount costs
    // no new text.
    const int amount = IntMath::ToInt(income);
    // Grows as rows appear, and the marker value makes sure that even an income of 0 is written
    // the first time.
    if (incomeShown_.size() <= i) incomeShown_.resize(i + 1, kIncomeNotShown);
    if (incomeShown_[i] == amount) continue;
    incomeShown_[i] = amount;
    label->SetText(MoneyText(amount, 2, "/sec"));
  }
  panelIncome->ShowLockedRows(game->PlayerSaveData.numMapUnlock);
  ChangeCurentMapActiveIncomeShow();
}

void UIManager::ChangeCurentMapActiveIncomeShow() {
  GameManager* game = GameManager::Instance();
  if (panelIncome == nullptr || game == nullptr) return;
  for (std::size_t i = 0; i < panelIncome->_imgIncome.size(); ++i) {
    engine::Image* image = panelIncome->_imgIncome[i];
    if (image == nullptr) continue;
    const bool current = static_cast<int>(i) == game->currentMapId;
    image->sprite = current ? panelIncome->activeSprite : panelIncome->unActiveSprite;
  }
}

void UIManager::CheckOfferButtonInteract() {
  if (_btnRwSpecialBall != nullptr) _btnRwSpecialBall->SetSpecialBallIcon();
  if (_btnRwExtraBall != nullptr) _btnRwExtraBall->SetOfferBallAnim();
}

// Unlike the refresh, this hands the price over without comparing it, so the label is written even
// when the price equals the stored one.
void UIManager::UpdateOfferSpecialPrice() {
  RoadManager* road = CurrentRoad();
  if (_btnRwSpecialBall != nullptr && road != nullptr) _btnRwSpecialBall->UpdateSpecialBallPrice(road->CalcSpecialPrice());
}

void UIManager::UpdateUnlockMapPrice() {
  if (_btnNextmap != nullptr) _btnNextmap->GetNextMapCost();
}

void UIManager::SubtractMoney(int cost, PurchaseKind kind) {
  // The design leaves money unfloored; the difference is formed in 64 bits so a huge
  // cost cannot wrap it round to a fortune.
  const std::int64_t money = engine::PlayerPrefs::GetInt(kUiMoneyKey, 0);
  // With a balance of -2000000000 and a cost of 1000000000 the true result, -3000000000, does not
  // fit and is held at -2147483648.
  const int after = IntMath::SaturateToInt32(money - cost);
  engine::PlayerPrefs::SetInt(kUiMoneyKey, after);
  // Books what really left the balance, not the cost asked for: 147483648 in the case above. A
  // charge that changes nothing is not booked.
  if (GameManager* game = GameManager::Instance(); game != nullptr && money != after)
    game->moneyFlows.Charge(kind, money - after);
}

engine::Task UIManager::CourtnWaitForAdsMessage() { return CourtnRiseAndFade(txtAdsNotReady); }

engine::Task UIManager::CourtnRoadFullMessage() { return CourtnRiseAndFade(txtRoadFull); }

// Two runs on one label would fight over its position and alpha, so a caller should start one only
// while the label is hidden, as TestInterestialAD does. A null label ends the task at once.
engine::Task UIManager::CourtnRiseAndFade(engine::Text* label) {
  if (label == nullptr) co_return;
  label->gameObject().SetActive(true);
  if (engine::TweenSystem* tweens = engine::TweenSystem::Of(scene())) {
    engine::Transform& t = label->transform();
    tweens->MoveYTo(t, t.GetPosition().y + kAdsMessageRise, kAdsMessageSeconds);
    tweens->FloatTo(&label->color.w, 0.0f, kAdsMessageSeconds);
  }
  co_await engine::WaitSeconds(kAdsMessageSeconds);
  // The label goes back to anchored zero, not to where the rise began, so its resting place in the
  // scene has to be that point.
  if (auto* rect = label->gameObject().GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(glm::vec2(0.0f));
  // The rise and the fade end in this frame too; stopped first, they cannot undo the reset.
  if (engine::TweenSystem* tweens = engine::TweenSystem::Of(scene())) {
    tweens->KillTarget(&label->transform());
    tweens->KillTarget(&label->color.w);
  }
  label->SetAlpha(1.0f);
  label->gameObject().SetActive(false);
}

bool UIManager::IsSpeedOfferOn() const { return _btnRwSpeed != nullptr && _btnRwSpeed->onSpeedOffer; }

void UIManager::TestInterestialAD() {
  if (txtAdsNotReady != nullptr && !txtAdsNotReady->gameObject().activeSelf()) StartTask(CourtnWaitForAdsMessage());
}

void UIManager::MoneyChangeShow(std::string_view txt) {
  if (txtMoneyChange != nullptr) txtMoneyChange->SetText(txt);
}

// Sets the balance rather than adding to it, and books the difference: from 250 the flow is
// 999999750, and from a balance above the cheat amount it is negative. The 64-bit type matters,
// since a deeply negative balance gives a difference beyond int.
void UIManager::CheatAddMoney() {
  const std::int64_t money = engine::PlayerPrefs::GetInt(kUiMoneyKey, 0);
  engine::PlayerPrefs::SetInt(kUiMoneyKey, kCheatMoney);
  if (GameManager* game = GameManager::Instance()) game->moneyFlows.cheat += kCheatMoney - money;
}

void UIManager::EnableCheat() {
  isCheatOn = true;
  if (addMoney != nullptr) addMoney->gameObject().SetActive(true);
}

// Names must match exactly. The views point at string literals, so they stay valid however long
// the caller keeps them.
std::string_view UIManager::TrackedEventName(std::string_view name) {
  if (name == "special") return "buy_special_ball";
  if (name == "offer") return "click_offer";
  if (name == "speed") return "click_speed_up";
  return {};
}

void UIManager::ButtonEventTracking(std::string_view name) {
  const std::string_view event = TrackedEventName(name);
  if (event.empty()) return;
  if (FireBaseAnalyticsManager* analytics = FireBaseAnalyticsManager::Instance()) analytics->LogEvent(event);
}

void UIManager::ShowInterstialAd() {
  if (GoogleAdmobManager* ads = GoogleAdmobManager::Instance()) ads->ShowInterAd();
}

void UIManager::ShowRewardAd() {
  if (GoogleAdmobManager* ads = GoogleAdmobManager::Instance()) ads->ShowRewardedAd();
}
