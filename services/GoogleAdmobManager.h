#pragma once
// The game's advertising: one interstitial and one rewarded ad kept loaded, a banner for
// the whole run. It decides nothing about when ads appear: the interstitial timer and the
// offer buttons ask. It grants no reward: the offers grant their own (see UIButtonOffer).
#include <string>

#include "engine/platform/AdService.h"
#include "engine/scene/Component.h"

class GoogleAdmobManager : public engine::Component {
 public:
  static GoogleAdmobManager* Instance() { return instance; }

  // The public sample units of the ad service.
  static constexpr const char* testInterID = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* testRewardID = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* testBannerID = "ca-app-pub-3940256099942544/6300978111";

  // Wired by the scene set-up: the ad back-end and the production unit ids (scene data,
  // never code).
  engine::AdService* service = nullptr;
  bool IsTestAD = true;
  std::string interID;
  std::string rewardID;
  std::string bannerID;

  engine::AdHandle interstitialAd;
  engine::AdHandle rewardAd;
  engine::AdHandle _bannerView;

  ~GoogleAdmobManager() override;
  void Awake() override;
  void Start() override;

  void LoadInterAd();
  void ShowInterAd();
  bool IsInterAdReady() const;
  void LoadRewardedAd();
  void ShowRewardedAd();
  bool IsRewardAdReady() const;
  void CreateBannerView();
  void LoadBannerAd();
  void DestroyAd();

 private:
  void RegisterInterEvent(engine::AdHandle ad);
  void RegisterRewardEvent(engine::AdHandle ad);
  void ListenToBannerEvents();

  static GoogleAdmobManager* instance;
};
