/*
 * Runs one ad network through the service: Start initialises it, shows the banner and asks for an
 * interstitial. Each loaded ad is kept as a handle, and its event handlers are lambdas that call
 * back into this object to log or to load again. Interstitials form a cycle in which closing one
 * requests the next, while a rewarded video is fetched only at the moment it is shown. The
 * registered_ flag is set in Start and cleared in OnDestroy, and full-screen ads get handlers only
 * while it is set.
 */
#include "services/IronSourceManager.h"

#include "engine/scene/GameObject.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GameAnalyticsEvents.h"

IronSourceManager* IronSourceManager::instance = nullptr;

namespace {

void LogFirebase(std::string_view name) {
  if (FireBaseAnalyticsManager* analytics = FireBaseAnalyticsManager::Instance()) analytics->LogEvent(name);
}

// Uses the overload without a status, so the name is sent as a progression with the status
// Complete.
void LogProgression(std::string_view name) {
  if (GameAnalyticsEvents* analytics = GameAnalyticsEvents::Instance()) analytics->GAProgressionEvent(name);
}

void LogAd(GAAdAction action, GAAdType type) {
  if (GameAnalyticsEvents* analytics = GameAnalyticsEvents::Instance()) analytics->GAAdsEvent(action, type);
}

}  // namespace

IronSourceManager::~IronSourceManager() {
  if (instance == this) instance = nullptr;
}

void IronSourceManager::Awake() {
  if (instance != nullptr && instance != this) {
    gameObject().SetActive(false);
    // The later copy stays out of the slot, so Instance keeps returning the first one.
    return;
  }
  instance = this;
}

void IronSourceManager::Start() {
  if (service == nullptr) return;
  service->Initialize(YOUR_APP_KEY, [] {});
  networkStateTracking = true;
  LoadAndShowBanner();
  RequestInterstitialAds();
  registered_ = true;
  RegisterBannerEvents();
}

// Gives each held ad an empty set of events in place of handlers that capture this object.
// Clearing registered_ makes a second call return at once. The ads themselves are not destroyed
// here.
void IronSourceManager::OnDestroy() {
  if (service == nullptr || !registered_) return;
  registered_ = false;
  if (interstitial) service->SetEvents(interstitial, {});
  if (rewardedVideo) service->SetEvents(rewardedVideo, {});
  if (banner) service->SetEvents(banner, {});
}

void IronSourceManager::RequestInterstitialAds() {
  if (service == nullptr) return;
  if (interstitial) {
    service->Destroy(interstitial);
    // Emptied before the new load, so CheckInterstitialAds answers false until another ad has
    // arrived, and stays false if the load fails.
    interstitial = {};
  }
  // A failed load is left alone: only a closed interstitial asks for the next one.
  service->Load(engine::AdFormat::Interstitial, YOUR_APP_KEY,
                [this](engine::AdHandle ad, const std::optional<engine::AdError>& error) {
                  if (error || !ad) return;
                  interstitial = ad;
                  if (registered_) RegisterInterstitialEvents();
                });
}

bool IronSourceManager::CheckInterstitialAds() const {
  return service != nullptr && interstitial && service->CanShow(interstitial);
}

void IronSourceManager::ShowInterstitialAds() {
  if (CheckInterstitialAds()) service->Show(interstitial);
}

void IronSourceManager::ShowRewardAds() {
  if (service == nullptr) return;
  // The network loads its rewarded videos by itself; this shows the one it has, if any.
  const engine::AdHandle video = service->AvailableRewardedVideo();
  if (!video || !service->CanShow(video)) return;
  // The handle is stored first because RegisterRewardedVideoEvents attaches to the member, and
  // both steps come before Show so that the opening is already heard.
  rewardedVideo = video;
  if (registered_) RegisterRewardedVideoEvents();
  // No handler grants a reward to the player.
  service->Show(rewardedVideo);
}

void IronSourceManager::LoadAndShowBanner() {
  if (service == nullptr) return;
  // Created once and then reused: a second call loads the same banner again instead of adding
  // another.
  if (!banner) banner = service->CreateBanner(YOUR_APP_KEY, kBannerWidth, kBannerHeight);
  service->LoadBanner(banner);
  DisplayBanner();
}

void IronSourceManager::DisplayBanner() {
  if (service != nullptr && banner) service->SetBannerVisible(banner, true);
}

// Changes visibility only. The handle is kept, so DisplayBanner can show the same banner again.
void IronSourceManager::HideBanner() {
  if (service != nullptr && banner) service->SetBannerVisible(banner, false);
}

// One opening is reported three times: a firebase event, a Complete progression of the same name,
// and an ad event with action Show and type Interstitial.
void IronSourceManager::InterstitialOnAdOpenedEvent() {
  LogFirebase("ad_fs_shown");
  LogProgression("ad_fs_shown");
  LogAd(GAAdAction::Show, GAAdType::Interstitial);
}

void IronSourceManager::InterstitialOnAdClickedEvent() {
  LogFirebase("ad_fs_clicked");
  LogProgression("ad_fs_clicked");
  LogAd(GAAdAction::Clicked, GAAdType::Interstitial);
}

// Closes the cycle: the request destroys the ad just closed, and its load callback attaches these
// handlers to the next one.
void IronSourceManager::InterstitialOnAdClosedEvent() { RequestInterstitialAds(); }

// Rewarded videos send no progression event, unlike interstitials.
void IronSourceManager::RewardedVideoOnAdOpenedEvent() {
  LogFirebase("ad_rw_show");
  LogAd(GAAdAction::Show, GAAdType::RewardedVideo);
}

void IronSourceManager::RewardedVideoOnAdRewardedEvent() {
  LogFirebase("ad_rw_watched");
  LogAd(GAAdAction::RewardReceived, GAAdType::RewardedVideo);
}

void IronSourceManager::RewardedVideoOnAdClickedEvent() {
  LogFirebase("ad_rw_clicked");
  LogAd(GAAdAction::Clicked, GAAdType::RewardedVideo);
}

// Ready, load failed, show succeeded and show failed are heard and ignored.
void IronSourceManager::RegisterInterstitialEvents() {
  engine::AdEvents events;
  events.opened = [this] { InterstitialOnAdOpenedEvent(); };
  events.clicked = [this] { InterstitialOnAdClickedEvent(); };
  events.closed = [this] { InterstitialOnAdClosedEvent(); };
  events.failedToShow = [](const engine::AdError&) {};
  service->SetEvents(interstitial, std::move(events));
}

void IronSourceManager::RegisterRewardedVideoEvents() {
  engine::AdEvents events;
  events.opened = [this] { RewardedVideoOnAdOpenedEvent(); };
  events.rewarded = [this] { RewardedVideoOnAdRewardedEvent(); };
  events.clicked = [this] { RewardedVideoOnAdClickedEvent(); };
  events.closed = [] {};
  events.failedToShow = [](const engine::AdError&) {};
  service->SetEvents(rewardedVideo, std::move(events));
}

void IronSourceManager::RegisterBannerEvents() {
  // Only the banner is tested, since Start, which calls this, has already returned if there is no
  // service.
  if (!banner) return;
  engine::AdEvents events;
  events.loaded = [] {};
  events.loadFailed = [](const engine::AdError&) {};
  events.clicked = [] {};
  events.opened = [] {};
  events.closed = [] {};
  service->SetEvents(banner, std::move(events));
}
