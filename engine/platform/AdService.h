#pragma once
// What the game needs of an ad network, by role: initialise, load a full-screen ad (an
// interstitial or a rewarded ad), ask whether it can be shown, show it, destroy it, hear
// its notifications; and a banner at the bottom of the screen. A phone build puts the
// real network behind this; LocalAdService plays its part everywhere else.
//
// Every callback is delivered on the game thread, between frames: a network that answers
// on its own threads hands its answers over through a queue drained once per frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// An ad the service loaded, or a banner it made; the default handle names none.
struct AdHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(const AdHandle&, const AdHandle&) = default;
};

enum class AdFormat : std::uint8_t { Interstitial, Rewarded, Banner };

struct AdError {
  int code = 0;
  std::string message;
};

// Notifications of one ad; any may be left empty.
struct AdEvents {
  std::function<void()> paid;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void()> opened;
  std::function<void()> closed;
  std::function<void(const AdError&)> failedToShow;
  std::function<void()> rewarded;  // a rewarded ad was watched to its end
  std::function<void()> loaded;    // banners
  std::function<void(const AdError&)> loadFailed;  // banners
};

class AdService {
 public:
  using LoadCallback = std::function<void(AdHandle ad, std::optional<AdError> error)>;

  virtual ~AdService() = default;

  // Starts the network. appKey identifies the game to a network that is started with
  // one (empty for a network that reads its application id elsewhere); such a network
  // keeps a rewarded video loaded by itself from then on (AvailableRewardedVideo).
  virtual void Initialize(const std::string& appKey, std::function<void()> done) = 0;
  // done gets the ad, or no ad and an error. unitId names the ad unit.
  virtual void Load(AdFormat format, const std::string& unitId, LoadCallback done) = 0;
  virtual bool CanShow(AdHandle ad) const = 0;
  // onReward runs when a rewarded ad grants its reward (may be empty).
  virtual void Show(AdHandle ad, std::function<void()> onReward = {}) = 0;
  virtual void Destroy(AdHandle ad) = 0;
  virtual void SetEvents(AdHandle ad, AdEvents events) = 0;
  // The rewarded video a network started with an app key has ready to show, or no ad.
  // The network owns it: once it has been shown and closed, the network drops it and
  // loads the next one.
  virtual AdHandle AvailableRewardedVideo() const = 0;

  // A banner of width x height points anchored at the bottom of the screen; it shows once
  // LoadBanner succeeds and stays until destroyed.
  virtual AdHandle CreateBanner(const std::string& unitId, int width, int height) = 0;
  virtual void LoadBanner(AdHandle banner) = 0;
  // A loaded banner is shown until hidden; hiding keeps it loaded.
  virtual void SetBannerVisible(AdHandle banner, bool visible) = 0;
};

}  // namespace engine
