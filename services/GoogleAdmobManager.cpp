#include "services/GoogleAdmobManager.h"

#include "engine/scene/GameObject.h"
#include "services/FireBaseAnalyticsManager.h"

GoogleAdmobManager* GoogleAdmobManager::instance = nullptr;

namespace {

// The standard IAB full-size banner.
constexpr int kAdmobBannerWidth = 468;
constexpr int kAdmobBannerHeight = 60;

// Made once: a load asks for its unit by reference, so reloading during play does not
// build the id again.
const std::string& TestUnit(engine::AdFormat format) {
  static const std::string inter(GoogleAdmobManager::testInterID);
  static const std::string reward(GoogleAdmobManager::testRewardID);
  static const std::string banner(GoogleAdmobManager::testBannerID);
  switch (format) {
    case engine::AdFormat::Interstitial: return inter;
    case engine::AdFormat::Rewarded: return reward;
    case engine::AdFormat::Banner: return banner;
  }
  return inter;
}

void LogAdEvent(std::string_view name) {
  if (FireBaseAnalyticsManager* analytics = FireBaseAnalyticsManager::Instance()) analytics->LogEvent(name);
}

}  // namespace

GoogleAdmobManager::~GoogleAdmobManager() {
  if (instance == this) instance = nullptr;
}

void GoogleAdmobManager::Awake() {
  // Nothing is destroyed during play: a second copy stays unregistered and switches its
  // object off.
  if (instance != nullptr && instance != this) {
    gameObject().SetActive(false);
    return;
  }
  instance = this;
}

void GoogleAdmobManager::Start() {
  if (service == nullptr) return;
  // The initialisation status is not looked at: loads are asked for whatever it says.
  // The service takes its application id from the app's own set-up, not from here.
  service->Initialize(std::string(), [this] {
    LoadInterAd();
    LoadRewardedAd();
    LoadBannerAd();
    ListenToBannerEvents();
  });
}

void GoogleAdmobManager::LoadInterAd() {
  if (service == nullptr) return;
  if (interstitialAd) {
    service->Destroy(interstitialAd);
    interstitialAd = {};
  }
  // A failed load leaves the field empty and starts no other load.
  service->Load(engine::AdFormat::Interstitial, IsTestAD ? TestUnit(engine::AdFormat::Interstitial) : interID,
                [this](engine::AdHandle ad, const std::optional<engine::AdError>& error) {
                  if (error || !ad) return;
                  interstitialAd = ad;
                  RegisterInterEvent(ad);
                });
}

void GoogleAdmobManager::RegisterInterEvent(engine::AdHandle ad) {
  engine::AdEvents events;
  events.clicked = [] { LogAdEvent("ad_inter_click"); };
  events.opened = [] { LogAdEvent("ad_inter_shown"); };
  events.closed = [this] { LoadInterAd(); };
  events.failedToShow = [this](const engine::AdError&) { LoadInterAd(); };
  service->SetEvents(ad, std::move(events));
}

void GoogleAdmobManager::ShowInterAd() {
  if (service != nullptr && interstitialAd && service->CanShow(interstitialAd)) service->Show(interstitialAd);
}

bool GoogleAdmobManager::IsInterAdReady() const {
  return service != nullptr && interstitialAd && service->CanShow(interstitialAd);
}

void GoogleAdmobManager::LoadRewardedAd() {
  if (service == nullptr) return;
  if (rewardAd) {
    service->Destroy(rewardAd);
    rewardAd = {};
  }
  service->Load(engine::AdFormat::Rewarded, IsTestAD ? TestUnit(engine::AdFormat::Rewarded) : rewardID,
                [this](engine::AdHandle ad, const std::optional<engine::AdError>& error) {
                  if (error || !ad) return;
                  rewardAd = ad;
                  RegisterRewardEvent(ad);
                });
}

void GoogleAdmobManager::RegisterRewardEvent(engine::AdHandle ad) {
  engine::AdEvents events;
  events.clicked = [] { LogAdEvent("ad_reward_click"); };
  events.opened = [] { LogAdEvent("ad_reward_shown"); };
  events.closed = [this] { LoadRewardedAd(); };
  events.failedToShow = [this](const engine::AdError&) { LoadRewardedAd(); };
  service->SetEvents(ad, std::move(events));
}

void GoogleAdmobManager::ShowRewardedAd() {
  // The offers grant their own reward; the ad's reward callback has nothing to do.
  if (service != nullptr && rewardAd && service->CanShow(rewardAd)) service->Show(rewardAd, [] {});
}

bool GoogleAdmobManager::IsRewardAdReady() const {
  return service != nullptr && rewardAd && service->CanShow(rewardAd);
}

void GoogleAdmobManager::CreateBannerView() {
  if (service == nullptr) return;
  if (_bannerView) DestroyAd();
  _bannerView = service->CreateBanner(IsTestAD ? TestUnit(engine::AdFormat::Banner) : bannerID, kAdmobBannerWidth, kAdmobBannerHeight);
}

void GoogleAdmobManager::LoadBannerAd() {
  if (service == nullptr) return;
  if (!_bannerView) CreateBannerView();
  // Shown once it loads, for the whole run; a failed load is not tried again.
  service->LoadBanner(_bannerView);
}

void GoogleAdmobManager::ListenToBannerEvents() {
  if (service == nullptr || !_bannerView) return;
  engine::AdEvents events;
  events.loaded = [] {};
  events.loadFailed = [](const engine::AdError&) {};
  events.paid = [] {};
  events.impression = [] {};
  events.clicked = [] {};
  events.opened = [] {};
  events.closed = [] {};
  service->SetEvents(_bannerView, std::move(events));
}

void GoogleAdmobManager::DestroyAd() {
  if (service == nullptr || !_bannerView) return;
  service->Destroy(_bannerView);
  _bannerView = {};
}
