#pragma once
// The second ad network's manager: when the scene holds it, it starts the network with
// the game's app key, shows its banner at the bottom and keeps an interstitial loaded,
// and reports openings, clicks and rewards to the "firebase" and "gameanalytics"
// analytics services. Nothing else in the game asks it for an ad: the interstitial timer
// and the offers go to GoogleAdmobManager, so its full-screen ads are never shown by the
// game's own code.
#include <string>

#include "engine/platform/AdService.h"
#include "engine/scene/Component.h"

class IronSourceManager : public engine::Component {
 public:
  static IronSourceManager* Instance() { return instance; }

  // Wired by the scene set-up: the ad back-end and the app key (scene data).
  engine::AdService* service = nullptr;
  std::string YOUR_APP_KEY;

  engine::AdHandle interstitial;
  // The network keeps a rewarded video loaded by itself once started with the app key;
  // this manager loads none and holds the one it last showed.
  engine::AdHandle rewardedVideo;
  engine::AdHandle banner;
  bool networkStateTracking = false;

  // The network's smart banner: the full width of a phone at its usual height.
  static constexpr int kBannerWidth = 320;
  static constexpr int kBannerHeight = 50;

  ~IronSourceManager() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void RequestInterstitialAds();
  bool CheckInterstitialAds() const;
  void ShowInterstitialAds();
  void ShowRewardAds();
  void LoadAndShowBanner();
  void DisplayBanner();
  void HideBanner();

  // The network's notifications that the game reports.
  void InterstitialOnAdOpenedEvent();
  void InterstitialOnAdClickedEvent();
  void InterstitialOnAdClosedEvent();
  void RewardedVideoOnAdOpenedEvent();
  void RewardedVideoOnAdRewardedEvent();
  void RewardedVideoOnAdClickedEvent();

 private:
  void RegisterInterstitialEvents();
  void RegisterRewardedVideoEvents();
  void RegisterBannerEvents();

  static IronSourceManager* instance;
  bool registered_ = false;
};
