/*
 * Plays an ad network on the local machine: loads end after a delay chosen by the mode, and shows,
 * clicks and closes become notifications. Each pending event is one word made of an ad id and a
 * note. A delayed word waits in a timer heap, on the real clock or the scene clock, and then goes
 * through the main-thread queue to Deliver, which looks the ad up again and runs its callbacks.
 * Ads live in reused slots but get a new id each time, so a word for a destroyed ad finds nothing.
 */
#include "engine/platform/LocalAdService.h"

#include <algorithm>
#include <utility>

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

constexpr int kNoFill = 3;
constexpr int kNotReady = 1;
// Slots made up front, each with room for a unit id, so loading and showing ads during
// play does not touch the heap.
constexpr std::size_t kPreparedAds = 8;
constexpr std::size_t kUnitIdRoom = 64;

// Earliest first: std::push_heap keeps the largest on top, so "larger" means later.
bool Later(const auto& a, const auto& b) {
  // Equal due times fall back to scheduling order, so of two loads due at the same moment the one
  // requested first is delivered first.
  if (a.due != b.due) return a.due > b.due;
  return a.order > b.order;
}

}  // namespace

LocalAdService::LocalAdService(MainThreadQueue& queue, Options options)
    : queue_(queue.GetChannel()), options_(options), mode_(options.mode) {
  ads_.resize(kPreparedAds);
  for (Ad& ad : ads_) ad.unitId.reserve(kUnitIdRoom);
  timers_.reserve(64);
  sceneTimers_.reserve(64);
#if PINSPIRAL_THREADS
  // Started after the vectors are reserved, because TimerLoop reads timers_ as soon as it runs.
  thread_ = std::thread([this] { TimerLoop(); });
#endif
}

LocalAdService::~LocalAdService() {
  {
    // Set under the mutex so that the worker cannot check stopping_, miss the change and then go
    // to sleep past the notification.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
#if PINSPIRAL_THREADS
  wake_.notify_all();
  thread_.join();
#endif
  // Comes after the join, so the worker can no longer post a closure holding this behind the
  // cancellation.
  queue_->Cancel(this);
}

std::optional<LocalAdService::Mode> LocalAdService::ParseMode(std::string_view text) {
  if (text == "fill") return Mode::Fill;
  if (text == "fail") return Mode::Fail;
  if (text == "slow") return Mode::Slow;
  return std::nullopt;
}

const char* LocalAdService::ModeName(Mode mode) {
  switch (mode) {
    case Mode::Fill: return "fill";
    case Mode::Fail: return "fail";
    case Mode::Slow: return "slow";
  }
  return "fill";
}

LocalAdService::Mode LocalAdService::GetMode() const { return mode_.load(); }
void LocalAdService::SetMode(Mode mode) { mode_.store(mode); }

LocalAdService::Ad* LocalAdService::Find(std::uint64_t id) {
  // Free slots carry id 0, so without this test an empty handle would match one of them.
  if (id == 0) return nullptr;
  for (Ad& ad : ads_)
    if (ad.id == id) return &ad;
  return nullptr;
}

const LocalAdService::Ad* LocalAdService::Find(std::uint64_t id) const {
  return const_cast<LocalAdService*>(this)->Find(id);
}

// Takes the first free slot and adds one only when all are in use. The callbacks and events are
// not set here, because Free has already emptied them. The fresh id keeps handles and timers of
// the slot's former ad from matching the new one.
LocalAdService::Ad& LocalAdService::NewAd(AdFormat format, const std::string& unitId) {
  auto free = std::find_if(ads_.begin(), ads_.end(), [](const Ad& ad) { return ad.state == State::Free; });
  Ad& ad = free != ads_.end() ? *free : ads_.emplace_back();
  ad.id = nextId_++;
  ad.format = format;
  ad.state = State::Created;
  ad.visible = true;
  ad.width = 0;
  ad.height = 0;
  ad.unitId.assign(unitId);
  return ad;
}

void LocalAdService::Free(Ad& ad) {
  // An ad destroyed while on screen must release showing_ too, or each later Show would be
  // refused.
  if (showing_ && showing_->ad.id == ad.id) showing_.reset();
  ad.id = 0;
  ad.state = State::Free;
  ad.unitId.clear();
  ad.loadDone = nullptr;
  ad.events = AdEvents{};
  ad.onReward = nullptr;
}

// The mode is read here for the delay and again in FinishLoad for the outcome: a load begun in
// slow mode and switched to fail before it ends takes slowSeconds and then fails.
double LocalAdService::LoadSeconds() const {
  switch (GetMode()) {
    case Mode::Fill: return options_.fillSeconds;
    case Mode::Fail: return options_.failSeconds;
    case Mode::Slow: return options_.slowSeconds;
  }
  return options_.fillSeconds;
}

void LocalAdService::Initialize(const std::string& appKey, std::function<void()> done) {
  // An empty key leaves one given earlier in place.
  if (!appKey.empty()) appKey_ = appKey;
  // Callbacks collect until the first Initialized note arrives. With two calls in quick
  // succession, that note runs both callbacks and the second note finds none.
  if (done) initDone_.push_back(std::move(done));
  Schedule(options_.initializeSeconds, Note::Initialized, 0);
}

void LocalAdService::Load(AdFormat format, const std::string& unitId, LoadCallback done) {
  Ad& ad = NewAd(format, unitId);
  ad.loadDone = std::move(done);
  ad.state = State::Loading;
  Schedule(LoadSeconds(), Note::LoadDone, ad.id);
}

bool LocalAdService::CanShow(AdHandle handle) const {
  const Ad* ad = Find(handle.id);
  return ad != nullptr && ad->format != AdFormat::Banner && ad->state == State::Loaded;
}

void LocalAdService::Show(AdHandle handle, std::function<void()> onReward) {
  Ad* ad = Find(handle.id);
  // Unknown handles and banners are dropped without a notification; the failure below needs a
  // full-screen ad that still has its slot.
  if (ad == nullptr || ad->format == AdFormat::Banner) return;
  // One full-screen ad at a time, and each ad once.
  if (ad->state != State::Loaded || showing_) {
    Post(Note::FailedToShow, ad->id);
    return;
  }
  // A shown ad leaves this state only through Free, so CanShow stays false for it even after it
  // has closed.
  ad->state = State::Shown;
  ad->onReward = std::move(onReward);
  showing_ = Shown{handle, ad->format};
  if (ad->format == AdFormat::Rewarded)
    ++rewardedShown_;
  else
    ++interstitialsShown_;
  shownAt_ = Now();
  Post(Note::Opened, ad->id);
}

double LocalAdService::Now() const {
  if (Scene::Current() != nullptr) return Time::RealtimeSinceStartup();
  return std::chrono::duration<double>(Clock::now() - createdAt_).count();
}

void LocalAdService::BeginFrame() {
#if !PINSPIRAL_THREADS
  PostDueTimers();
#endif
  // With this option, timers already due are in the queue before the frame goes on, instead of
  // whenever the worker happens to wake.
  if (options_.settleEachFrame) WaitIdle();
  // Read once, so a timer falling due while the loop runs waits for the next frame.
  const double now = Now();
  while (!sceneTimers_.empty() && sceneTimers_.front().due <= now) {
    // Moves the earliest timer to the back of the vector, where it can be read and removed.
    std::pop_heap(sceneTimers_.begin(), sceneTimers_.end(), [](const SceneTimer& a, const SceneTimer& b) { return Later(a, b); });
    const std::uint64_t word = sceneTimers_.back().word;
    sceneTimers_.pop_back();
    queue_->Post([this, word] { Deliver(word); }, this);
  }
  // Zero or less turns automatic closing off. With a limit of 5, an ad shown at 10 closes in the
  // first frame at 15 or later.
  if (showing_ && options_.autoCloseSeconds > 0.0 && Now() - shownAt_ >= options_.autoCloseSeconds) Close();
}

void LocalAdService::Destroy(AdHandle handle) {
  if (Ad* ad = Find(handle.id)) Free(*ad);
}

void LocalAdService::SetEvents(AdHandle handle, AdEvents events) {
  if (Ad* ad = Find(handle.id)) ad->events = std::move(events);
}

AdHandle LocalAdService::AvailableRewardedVideo() const { return CanShow(video_) ? video_ : AdHandle{}; }

void LocalAdService::LoadRewardedVideo() {
  // Needs a key and a finished initialisation, and returns while the current video still holds its
  // slot, so there is at most one at a time.
  if (appKey_.empty() || !initialized_ || Find(video_.id) != nullptr) return;
  Ad& ad = NewAd(AdFormat::Rewarded, appKey_);
  ad.state = State::Loading;
  // A failed load leaves the network without a video: in fail mode none ever comes.
  ad.loadDone = [this](AdHandle, const std::optional<AdError>& error) {
    if (error) video_ = {};
  };
  // Set while the ad is still loading; AvailableRewardedVideo hides it through CanShow until the
  // load succeeds.
  video_ = AdHandle{ad.id};
  Schedule(LoadSeconds(), Note::LoadDone, ad.id);
}

AdHandle LocalAdService::CreateBanner(const std::string& unitId, int width, int height) {
  Ad& ad = NewAd(AdFormat::Banner, unitId);
  ad.width = width;
  ad.height = height;
  return AdHandle{ad.id};
}

void LocalAdService::LoadBanner(AdHandle banner) {
  Ad* ad = Find(banner.id);
  if (ad == nullptr || ad->format != AdFormat::Banner) return;
  // A banner loads when new or after a failure. Requests while it is loading or loaded are
  // dropped, so it has no more than one LoadDone pending.
  if (ad->state != State::Created && ad->state != State::Failed) return;
  ad->state = State::Loading;
  Schedule(LoadSeconds(), Note::LoadDone, ad->id);
}

void LocalAdService::SetBannerVisible(AdHandle banner, bool visible) {
  // Also takes effect before the load ends: FinishLoad leaves the flag alone, so a banner hidden
  // early stays hidden once loaded.
  if (Ad* ad = Find(banner.id); ad != nullptr && ad->format == AdFormat::Banner) ad->visible = visible;
}

std::optional<LocalAdService::Shown> LocalAdService::Showing() const { return showing_; }

// Clearing showing_ lets another ad be shown before the Closed note is delivered. The closed ad
// keeps its slot, because Closed still needs its callbacks; destroying it before then drops them.
void LocalAdService::Close() {
  if (!showing_) return;
  const std::uint64_t id = showing_->ad.id;
  // Off the screen at once; the notifications follow between frames.
  showing_.reset();
  Post(Note::Closed, id);
}

void LocalAdService::Click() {
  if (showing_) Post(Note::Clicked, showing_->ad.id);
}

bool LocalAdService::BannerShown() const { return BannerWidth() > 0; }

// Reports the first loaded, visible banner in slot order. The minimum of 1 keeps a banner created
// with width 0 counted as shown, since BannerShown tests for a width above 0.
int LocalAdService::BannerWidth() const {
  for (const Ad& ad : ads_)
    if (ad.format == AdFormat::Banner && ad.state == State::Loaded && ad.visible) return std::max(ad.width, 1);
  return 0;
}

int LocalAdService::BannerHeight() const {
  for (const Ad& ad : ads_)
    if (ad.format == AdFormat::Banner && ad.state == State::Loaded && ad.visible) return std::max(ad.height, 1);
  return 0;
}

std::string_view LocalAdService::UnitId(AdHandle handle) const {
  const Ad* ad = Find(handle.id);
  // The view points into the slot's own string, so it must not be kept past the ad's destruction,
  // when the slot is cleared and may be reused.
  return ad != nullptr ? std::string_view(ad->unitId) : std::string_view();
}

std::size_t LocalAdService::LiveCount() const {
  return static_cast<std::size_t>(
      std::count_if(ads_.begin(), ads_.end(), [](const Ad& ad) { return ad.state != State::Free; }));
}

// Negative delays count as zero. The note sits in the low four bits and the id above them, so id 5
// is stored as 80 plus the note, and notes must stay below 16. Deliver splits the word the same
// way.
void LocalAdService::Schedule(double seconds, Note note, std::uint64_t id) {
  if (options_.delaysOnSceneClock) {
    sceneTimers_.push_back(SceneTimer{Now() + std::max(seconds, 0.0), nextOrder_++, (id << 4) | static_cast<std::uint64_t>(note)});
    std::push_heap(sceneTimers_.begin(), sceneTimers_.end(), [](const SceneTimer& a, const SceneTimer& b) { return Later(a, b); });
    return;
  }
  const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
  {
    const std::lock_guard lock(mutex_);
    timers_.push_back(Timer{Clock::now() + delay, nextOrder_++, (id << 4) | static_cast<std::uint64_t>(note)});
    std::push_heap(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return Later(a, b); });
  }
  // The new timer may be due before the one the worker is sleeping towards, so it has to look at
  // the heap again.
  wake_.notify_one();
}

// For notes without a delay. They still take the queue, so an ad's callbacks do not run inside the
// Show, Click or Close that caused them.
void LocalAdService::Post(Note note, std::uint64_t id) {
  const std::uint64_t word = (id << 4) | static_cast<std::uint64_t>(note);
  queue_->Post([this, word] { Deliver(word); }, this);
}

void LocalAdService::TimerLoop() {
  std::vector<std::uint64_t> due;
  std::unique_lock lock(mutex_);
  // Every wake-up returns to the top and checks all conditions again, so a spurious or early one
  // does no harm.
  while (true) {
    if (stopping_) return;
    if (timers_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (timers_.front().due > now) {
      wake_.wait_until(lock, timers_.front().due);
      continue;
    }
    while (!timers_.empty() && timers_.front().due <= now) {
      std::pop_heap(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return Later(a, b); });
      due.push_back(timers_.back().word);
      timers_.pop_back();
    }
    // The timers in due have left the heap but are not yet in the queue; busy_ tells WaitIdle
    // about them. Posting happens unlocked, so Schedule is not held up meanwhile.
    busy_ = true;
    lock.unlock();
    for (const std::uint64_t word : due) queue_->Post([this, word] { Deliver(word); }, this);
    due.clear();
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

#if !PINSPIRAL_THREADS
// Does the worker's job on the game thread in builds without threads; BeginFrame calls it once per
// frame.
void LocalAdService::PostDueTimers() {
  const Clock::time_point now = Clock::now();
  while (!timers_.empty() && timers_.front().due <= now) {
    std::pop_heap(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return Later(a, b); });
    const std::uint64_t word = timers_.back().word;
    timers_.pop_back();
    queue_->Post([this, word] { Deliver(word); }, this);
  }
}
#endif

void LocalAdService::WaitIdle() {
#if !PINSPIRAL_THREADS
  return;
#endif
  // Fixed before waiting, so only timers due by now are waited for. The heap's front is the
  // earliest, so once it lies later than now, and the worker is not busy, everything due has been
  // posted.
  const Clock::time_point now = Clock::now();
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return stopping_ || (!busy_ && (timers_.empty() || timers_.front().due > now)); });
}

// Runs on the game thread. A callback may call back into the service (load the next ad,
// destroy this one), so each is copied out before it runs and no reference into ads_ is
// used after a call.
void LocalAdService::Deliver(std::uint64_t word) {
  const auto note = static_cast<Note>(word & 0xF);
  const std::uint64_t id = word >> 4;
  switch (note) {
    case Note::Initialized: {
      initialized_ = true;
      // Swapped out first, because a callback may call Initialize again; its new callback then
      // lands in initDone_ instead of growing the list being walked.
      std::swap(initRunning_, initDone_);
      for (const auto& done : initRunning_) done();
      initRunning_.clear();
      LoadRewardedVideo();
      return;
    }
    case Note::LoadDone:
      FinishLoad(id);
      return;
    case Note::Closed:
      Closed(id);
      return;
    case Note::Opened:
    case Note::Clicked:
    case Note::FailedToShow:
      break;
  }
  const Ad* ad = Find(id);
  if (ad == nullptr) return;
  if (note == Note::Opened) {
    if (auto opened = ad->events.opened) opened();
  } else if (note == Note::Clicked) {
    if (auto clicked = ad->events.clicked) clicked();
  } else if (auto failed = ad->events.failedToShow) {
    failed(AdError{kNotReady, "not ready"});
  }
}

void LocalAdService::FinishLoad(std::uint64_t id) {
  Ad* ad = Find(id);
  // An ad destroyed during its load ends here, and its load callback is never run.
  if (ad == nullptr || ad->state != State::Loading) return;
  const bool banner = ad->format == AdFormat::Banner;
  // Taken out of the slot before Free can clear it and before any callback can change the slot.
  LoadCallback done = std::move(ad->loadDone);
  ad->loadDone = nullptr;
  if (GetMode() == Mode::Fail) {
    std::function<void(const AdError&)> loadFailed = banner ? ad->events.loadFailed : nullptr;
    // A failed full-screen load hands out no ad, so nothing is left to destroy later.
    if (banner)
      ad->state = State::Failed;
    else
      Free(*ad);
    const AdError error{kNoFill, "no fill"};
    if (done) done(AdHandle{}, error);
    if (loadFailed) loadFailed(error);
    return;
  }
  // Set before the callbacks run, so that done may show the ad straight away.
  ad->state = State::Loaded;
  std::function<void()> loaded = banner ? ad->events.loaded : nullptr;
  if (done) done(AdHandle{id}, std::nullopt);
  if (loaded) loaded();
}

// Closing a rewarded ad is what grants its reward, and the reward callbacks run before closed, so
// a closed handler already sees the reward given. All three are copied first, since any of them
// may destroy the ad.
void LocalAdService::Closed(std::uint64_t id) {
  const Ad* ad = Find(id);
  if (ad == nullptr) return;
  std::function<void()> onReward = nullptr;
  std::function<void()> rewarded = nullptr;
  if (ad->format == AdFormat::Rewarded) {
    onReward = ad->onReward;
    rewarded = ad->events.rewarded;
  }
  std::function<void()> closed = ad->events.closed;
  if (onReward) onReward();
  if (rewarded) rewarded();
  if (closed) closed();
  // The network's own video is spent once closed: it makes way for the next.
  if (video_.id == id) {
    // The slot must be freed before the next load, because LoadRewardedVideo does nothing while
    // the old video can still be found. If a callback has already destroyed it, this call does
    // nothing and the next video still loads.
    Destroy(video_);
    video_ = {};
    LoadRewardedVideo();
  }
}

}  // namespace engine
