#pragma once
// The heads-up display: the money label and icon, the priced action buttons, the map
// buttons, the offers, the income panel, the catalogue and its popup, the tutorial hand
// and its messages. It decides no price or limit: every frame it asks the current
// road and the buttons and shows the answers (UpdateButtonPrice). Every reference is
// wired by the scene set-up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameEnums.h"
#include "engine/scene/Hook.h"
#include "engine/scene/Task.h"
#include "ui/UIAdapter.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class UIBallLayout;
class UIButtonOffer;
class UIPanelIncome;
class UIPanelSetting;
class UIPopupBall;
class UIUnlockButton;

class UIManager : public UIAdapter {
 public:
  // After the game controller (whose start picks the current road this one reads).
  static constexpr int kExecutionOrder = -900;

  static UIManager* Instance() { return instance; }

  UIUnlockButton* _btnAddBall = nullptr;
  UIUnlockButton* _btnAddPin = nullptr;
  UIUnlockButton* _btnMergeBall = nullptr;
  UIUnlockButton* _btnAddRoute = nullptr;
  UIUnlockButton* _btnNextmap = nullptr;
  UIUnlockButton* _btnPrevMap = nullptr;
  UIButtonOffer* _btnRwExtraBall = nullptr;
  UIButtonOffer* _btnRwSpecialBall = nullptr;
  UIButtonOffer* _btnRwSpeed = nullptr;
  engine::Image* _moneyIcon = nullptr;
  engine::Text* txtAdsNotReady = nullptr;
  // The extra-ball offer's message that the road has no room for another ball; shown
  // like txtAdsNotReady.
  engine::Text* txtRoadFull = nullptr;
  engine::Text* txtMoneyChange = nullptr;
  UIPanelIncome* panelIncome = nullptr;
  UIBallLayout* ballLayout = nullptr;
  UIPanelSetting* panelSetting = nullptr;
  UIPopupBall* popupBall = nullptr;
  engine::GameObject* _internetRequirePanel = nullptr;
  engine::GameObject* buttonGroup = nullptr;
  engine::RectTransform* handGuide = nullptr;
  bool onScale = false;
  bool isCheatOn = false;
  engine::Button* addMoney = nullptr;

  // Shared by the whole program; invoking an empty hook does nothing.
  static inline engine::Hook _OnUpdateIncome;
  static inline engine::Hook _OnUpdateButton;
  static inline engine::Hook _OnUpdateOfferButon;
  static inline engine::Hook _OnUpdateSpecialBallPrice;
  static inline engine::Hook _OnUpdatePriceButton;

  // The presses of a frame are handled one after another, at the start of the frame. One
  // that reprices the HUD (a map switch shows another road's prices) leaves the labels
  // the other fingers of that frame lifted on out of date, so a priced button whose
  // price an earlier press of the same frame moved ignores its own press: the player
  // sees the new price and may press again. Every priced press runs inside a PressScope.
  class PressScope {
   public:
    PressScope() { ++pressDepth_; }
    ~PressScope() { --pressDepth_; }
    PressScope(const PressScope&) = delete;
    PressScope& operator=(const PressScope&) = delete;
  };
  static bool InPress() { return pressDepth_ > 0; }
  // Whether a priced button's press may still go through: the flags are refreshed once a
  // frame, so an earlier press of the same frame (another finger, an offer) may have
  // spent the money or filled the road since. Asked again at the moment of the press.
  bool StillPressable(const UIUnlockButton& button) const;

  UIManager() { executionOrder = kExecutionOrder; }

 private:
  static inline int pressDepth_ = 0;

 public:
  ~UIManager() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void CheckButtonInteractable(ButtonType type, bool interact);
  // The map buttons hide while a merge runs (active false); a button with no map to go
  // to is never shown by this.
  void DisableChangeMapBtn(bool active);
  void ShakeMoneyIcon();
  void TutorialHand();
  void CheckMapActiveIncome();
  void ChangeCurentMapActiveIncomeShow();
  void CheckMapSelectButtonActive();
  void CheckOfferButtonInteract();
  void UpdateOfferSpecialPrice();
  void UpdateUnlockMapPrice();
  // No floor: money may fall below zero. The charge is booked to `kind` in the game's
  // money flows.
  void SubtractMoney(int cost, PurchaseKind kind);
  // Every price label and interactable flag, from the money and the current road.
  void UpdateButtonPrice();
  // A pin paid in a physics step: the money label and the buttons are left to the
  // refresh of the frame's Update (GameManager::Update), which follows every step of the
  // frame. Nothing reads them in between (presses and the play checks come at the start
  // of a frame), and a refresh leaves the same labels and flags whatever came before it
  // (the money only grows within the steps, so the next map's flag, which only this
  // refresh raises, is raised all the same), so the frame ends as if each pay-out had
  // refreshed them. A heavy road pays several times a frame.
  bool RefreshWaitsForFrame() const;
  // The money label: "$" and the money text of money, formatted again only when the
  // amount differs from the one shown last.
  void ShowMoney(int money);
  engine::Task CourtnWaitForAdsMessage();
  engine::Task CourtnRoadFullMessage();
  bool IsSpeedOfferOn() const;
  // Shows the ad-not-ready message unless it is already showing.
  void TestInterestialAD();
  void MoneyChangeShow(std::string_view txt);
  void CheatAddMoney();
  // Shows the debug button that runs CheatAddMoney.
  void EnableCheat();

  // One analytics event per offer press: "special", "offer" and "speed"; any other name
  // reports nothing.
  void ButtonEventTracking(std::string_view name);
  // The event ButtonEventTracking reports for a name, empty for none.
  static std::string_view TrackedEventName(std::string_view name);
  // Forwarded to the ad manager when there is one; no reward is attached.
  void ShowInterstialAd();
  void ShowRewardAd();

 private:
  void AttachHand(engine::Button& button);
  // Shows a message label for two seconds while it rises and fades, then puts it back.
  engine::Task CourtnRiseAndFade(engine::Text* label);
  // "$" + the money text of amount with decimals, into a reused buffer.
  const std::string& MoneyText(int amount, int decimals, std::string_view suffix = {});

  static UIManager* instance;
  std::string text_;
  // The money text the refresh last formatted, and its amount.
  std::string goldText_;
  int goldShown_ = 0;
  bool goldFormatted_ = false;
  // Per income row, the amount its label shows (refreshed every frame, rewritten only
  // when the amount moves); INT64_MIN until the row is first written.
  std::vector<std::int64_t> incomeShown_;
};
