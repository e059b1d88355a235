// The options that shape a run besides its length: the analytics log a run writes day by
// day (--today), the local ads (--ads), and autoplay with the offers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"
#include "support/HeadlessPlay.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

using headless_play::Play;

struct Event {
  double time;
  std::string service;
  std::string name;
};

std::vector<Event> Log(const TempDir& dir) {
  std::vector<Event> events;
  std::istringstream lines(ReadFile(dir / "analytics.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    const auto e = nlohmann::json::parse(line);
    events.push_back({e["time"].get<double>(), e["service"].get<std::string>(), e["name"].get<std::string>()});
  }
  return events;
}

// The play-time and retention events of the log, firebase only, from index `from` on.
std::vector<Event> Reports(const std::vector<Event>& all, std::size_t from = 0) {
  std::vector<Event> out;
  for (std::size_t i = from; i < all.size(); ++i) {
    const Event& e = all[i];
    if (e.service == "firebase" && (e.name.starts_with("checkpoint_") || e.name.starts_with("cv_"))) out.push_back(e);
  }
  return out;
}

TEST(RunOptions, TheFirstRunsReportsAndTheRetentionDaysThatFollow) {
  TempDir dir;
  Play("--seconds 1300 --today 2027-01-01", dir);
  const std::vector<Event> first = Reports(Log(dir));
  std::vector<std::pair<std::string, double>> expected;
  for (int n = 0; n < 20; ++n) {
    char name[24];  // room for any int, so no build warns of truncation
    std::snprintf(name, sizeof name, "checkpoint_%02d", n);
    expected.emplace_back(name, 30.0 * n + 30.0);
  }
  expected.emplace_back("cv_play_5min", 300.0);
  expected.emplace_back("cv_retention_d0", 300.0);
  expected.emplace_back("cv_play_8min", 480.0);
  expected.emplace_back("cv_play_13min", 780.0);
  expected.emplace_back("cv_play_20min", 1200.0);
  // Sorted by time, as they were sent (checkpoint_09 at 300 s goes with cv_play_5min).
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  ASSERT_EQ(first.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(first[i].name, expected[i].first) << i;
    EXPECT_NEAR(first[i].time, expected[i].second, 1.0 / 60.0 + 1e-9) << first[i].name;
  }

  // Later runs: no checkpoint; a retention event on days 1, 2, 3, none on 4, one on 5.
  const std::pair<const char*, const char*> days[] = {
      {"2027-01-01", nullptr},          {"2027-01-02", "cv_retention_d1"}, {"2027-01-03", "cv_retention_d2"},
      {"2027-01-04", "cv_retention_d3"}, {"2027-01-05", nullptr},          {"2027-01-06", "cv_retention_d5"},
  };
  for (const auto& [day, sent] : days) {
    const std::size_t before = Log(dir).size();
    Play(std::string("--seconds 40 --today ") + day, dir);
    const std::vector<Event> run = Reports(Log(dir), before);
    if (sent == nullptr) {
      EXPECT_TRUE(run.empty()) << day << ": " << (run.empty() ? "" : run[0].name);
    } else {
      ASSERT_EQ(run.size(), 1u) << day;
      EXPECT_EQ(run[0].name, sent);
    }
  }
}

TEST(RunOptions, FailingAdsShowNothingAndTheOffersGrantNothing) {
  TempDir failing;
  TempDir filling;
  const auto failed = Play("--seconds 300 --autoplay greedy --ads fail", failing);
  const auto filled = Play("--seconds 300 --autoplay greedy --ads fill", filling);
  EXPECT_EQ(failed["ads"]["reward_shown"], 0);
  EXPECT_EQ(failed["ads"]["inter_shown"], 0);
  EXPECT_GT(filled["ads"]["reward_shown"].get<int>(), 0);
  // Every event logged is counted in the summary.
  EXPECT_EQ(filled["events"].get<std::size_t>(), Log(filling).size());
}

#if PINSPIRAL_TESTS_SANITISED
// Some five times slower under the sanitisers: eight minutes, which already take each
// offer five times (the release build plays twenty).
constexpr const char* kOffersPlay = "--seconds 480 --autoplay greedy --tap-rate 1 --seed 7";
#else
constexpr const char* kOffersPlay = "--seconds 1200 --autoplay greedy --tap-rate 1 --seed 7";
#endif

TEST(RunOptions, AutoplayWithTheOffersUnlocksTheSecondMap) {
  TempDir dir;
  const auto line = Play(kOffersPlay, dir);
  EXPECT_GE(line["maps_unlocked"].get<int>(), 2) << line.dump();
  EXPECT_GT(line["ads"]["reward_shown"].get<int>(), 0);
  EXPECT_GT(line["events"].get<int>(), 0);
  // Every offer comes back after its run and cool-down, whatever the new-ball popup hid
  // meanwhile, so a few minutes take each of them again and again.
  std::map<std::string, int> presses;
  for (const Event& e : Log(dir))
    if (e.service == "firebase") ++presses[e.name];
  EXPECT_GE(presses["buy_special_ball"], 5);
  EXPECT_GE(presses["click_speed_up"], 5);
  EXPECT_GE(presses["click_offer"], 5);
}

}  // namespace
