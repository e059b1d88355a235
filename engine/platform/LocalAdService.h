#pragma once
// The ad network of every build that has no real one: it plays the parts of both ad
// managers' networks. Its answers come late, as a network's do: a timer thread waits
// out each delay (real time) and hands the answer to the game thread through the
// main-thread queue, so every callback runs on the game thread between frames.
//
// A full-screen ad stays "showing" until the player closes it (Close, wired to the test
// ad's close button) or, when autoCloseSeconds is above 0, until that many seconds of
// the scene's real time have passed (headless runs have no player; counted on the
// scene's clock so a headless run closes its ads at the same moments every time). A
// click happens only through Click.
//
// Started with an app key (the second network's way), it also keeps one rewarded video
// of its own loaded for that key, as that network does: AvailableRewardedVideo gives it
// once loaded, and after it has been shown and closed the next one loads.
//
// Everything but the timer heap and the queue lives on the game thread: the calls below
// are made there, and the timer thread only says when.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/base/Threads.h"
#include <vector>

#include "engine/platform/AdService.h"
#include "engine/platform/MainThreadQueue.h"

namespace engine {

// fill: every load succeeds after fillSeconds; fail: every load fails after
// failSeconds; slow: loads succeed after slowSeconds.
enum class LocalAdMode : std::uint8_t { Fill, Fail, Slow };

struct LocalAdOptions {
  LocalAdMode mode = LocalAdMode::Fill;
  // 0 or less: a full-screen ad stays until Close.
  double autoCloseSeconds = 0.0;
  // Before each frame, wait until every answer due by now is handed over. With zero
  // delays every answer then arrives in the frame after its request, so the same run
  // gives the same answers in the same frames (reproducible headless runs).
  bool settleEachFrame = false;
  // Count the delays on the scene's clock (the virtual clock of a headless run) instead
  // of the wall clock: the answers then come after the same seconds of play on every
  // machine, however fast the run goes.
  bool delaysOnSceneClock = false;
  double initializeSeconds = 0.5;
  double fillSeconds = 1.0;
  double slowSeconds = 20.0;
  double failSeconds = 1.0;
};

class LocalAdService : public AdService, public SceneSystem {
 public:
  using Mode = LocalAdMode;
  using Options = LocalAdOptions;

  struct Shown {
    AdHandle ad;
    AdFormat format = AdFormat::Interstitial;
  };

  explicit LocalAdService(MainThreadQueue& queue, Options options = {});
  // Joins the timer thread and takes back every answer still queued: no callback runs
  // after this.
  ~LocalAdService() override;
  LocalAdService(const LocalAdService&) = delete;
  LocalAdService& operator=(const LocalAdService&) = delete;

  void Initialize(const std::string& appKey, std::function<void()> done) override;
  void Load(AdFormat format, const std::string& unitId, LoadCallback done) override;
  bool CanShow(AdHandle ad) const override;
  void Show(AdHandle ad, std::function<void()> onReward = {}) override;
  void Destroy(AdHandle ad) override;
  void SetEvents(AdHandle ad, AdEvents events) override;
  AdHandle AvailableRewardedVideo() const override;
  AdHandle CreateBanner(const std::string& unitId, int width, int height) override;
  void LoadBanner(AdHandle banner) override;
  void SetBannerVisible(AdHandle banner, bool visible) override;

  // The player's side of the test ad.
  std::optional<Shown> Showing() const;
  // Closes the full-screen ad on screen: its rewarded (for a rewarded ad) and closed
  // notifications follow.
  void Close();
  // The player taps the ad on screen.
  void Click();
  // A banner is loaded and visible; its size in points.
  bool BannerShown() const;
  int BannerWidth() const;
  int BannerHeight() const;

  // For the run summary.
  std::int64_t InterstitialsShown() const { return interstitialsShown_; }
  std::int64_t RewardedShown() const { return rewardedShown_; }

  Mode GetMode() const;
  // Applies to loads that finish from now on.
  void SetMode(Mode mode);
  const Options& GetOptions() const { return options_; }
  bool IsInitialized() const { return initialized_; }
  // The app key the network was started with; empty when none was given.
  const std::string& AppKey() const { return appKey_; }
  // The unit an ad or banner was asked for; empty for an unknown handle.
  std::string_view UnitId(AdHandle ad) const;
  // Ads and banners that exist (loading, loaded, showing).
  std::size_t LiveCount() const;

  // Closes a shown ad whose time is up, and settles when asked to (see the options).
  void BeginFrame() override;

  // Blocks until every answer due by now is in the queue, so the next frame sees it.
  // With zero delays this makes a run deterministic (tests, reproducible headless runs).
  void WaitIdle();

  static std::optional<Mode> ParseMode(std::string_view text);
  static const char* ModeName(Mode mode);

 private:
  using Clock = std::chrono::steady_clock;

  enum class State : std::uint8_t { Free, Created, Loading, Loaded, Shown, Failed };
  // What an answer says. An answer travels as one word (ad id and note), so the work
  // posted for it fits a std::function's own storage and posting it allocates nothing.
  enum class Note : std::uint8_t { Initialized, LoadDone, Opened, Closed, Clicked, FailedToShow };

  struct Ad {
    std::uint64_t id = 0;
    AdFormat format = AdFormat::Interstitial;
    State state = State::Free;
    bool visible = true;  // banners
    int width = 0;
    int height = 0;
    std::string unitId;
    LoadCallback loadDone;
    AdEvents events;
    std::function<void()> onReward;
  };

  struct Timer {
    Clock::time_point due;
    std::uint64_t order = 0;
    std::uint64_t word = 0;
  };

  Ad* Find(std::uint64_t id);
  const Ad* Find(std::uint64_t id) const;
  Ad& NewAd(AdFormat format, const std::string& unitId);
  void Free(Ad& ad);
  double LoadSeconds() const;
  // The scene's real time while one is bound to this thread, else seconds since made.
  double Now() const;
  void Schedule(double seconds, Note note, std::uint64_t id);
  void Post(Note note, std::uint64_t id);
  void Deliver(std::uint64_t word);
  void FinishLoad(std::uint64_t id);
  void Closed(std::uint64_t id);
  // Starts loading the rewarded video kept for the app key, unless one is loading or held.
  void LoadRewardedVideo();
  void TimerLoop();

  std::shared_ptr<MainThreadQueue::Channel> queue_;
  Options options_;
  std::atomic<Mode> mode_;

  // Game thread only.
  std::vector<Ad> ads_;
  std::uint64_t nextId_ = 1;
  // Both ad managers may start the one network; each hears when it is up.
  std::vector<std::function<void()>> initDone_;
  std::vector<std::function<void()>> initRunning_;
  bool initialized_ = false;
  // Given by the network started with an app key; from its start on, the network keeps
  // one rewarded video (video_) loading or loaded for it.
  std::string appKey_;
  AdHandle video_;
  std::optional<Shown> showing_;
  double shownAt_ = 0.0;
  Clock::time_point createdAt_ = Clock::now();
  std::int64_t interstitialsShown_ = 0;
  std::int64_t rewardedShown_ = 0;

  // Shared with the timer thread.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<Timer> timers_;  // a min-heap on (due, order)
  // Game thread only: delays on the scene's clock, a min-heap on (due, order).
  struct SceneTimer {
    double due = 0.0;
    std::uint64_t order = 0;
    std::uint64_t word = 0;
  };
  std::vector<SceneTimer> sceneTimers_;
  std::uint64_t nextOrder_ = 1;
  bool busy_ = false;
  bool stopping_ = false;
#if PINSPIRAL_THREADS
  std::thread thread_;
#else
  // Built without threads, BeginFrame hands over the wall-clock answers that are due.
  void PostDueTimers();
#endif
};

}  // namespace engine
