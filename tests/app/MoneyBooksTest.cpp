// The summary line's money books (start, income by source, spending by kind) and the
// minute-by-minute report of --report, run through the program as a player would.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/HeadlessPlay.h"
#include "support/TestSupport.h"

namespace {

using headless_play::Binary;
using headless_play::Play;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

// money = start_money + every income - everything spent, to the unit.
void ExpectBooksBalance(const nlohmann::json& line, const std::string& what) {
  ASSERT_TRUE(line.contains("income") && line.contains("spent")) << what << ": " << line.dump();
  std::int64_t income = 0;
  for (const auto& [source, amount] : line["income"].items()) income += amount.get<std::int64_t>();
  std::int64_t spent = 0;
  for (const auto& [kind, amount] : line["spent"].items()) {
    EXPECT_GE(amount.get<std::int64_t>(), 0) << what << ": " << kind;
    spent += amount.get<std::int64_t>();
  }
  EXPECT_EQ(line["money"].get<std::int64_t>(), line["start_money"].get<std::int64_t>() + income - spent)
      << what << ": " << line.dump();
}

std::vector<std::string> Keys(const nlohmann::json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(MoneyBooks, EveryRunsMoneyIsItsStartPlusIncomeMinusSpending) {
  struct Case {
    const char* name;
    const char* args;
    const char* mustEarn;  // an income that must have moved in this run
  };
  const Case cases[] = {
      {"greedy with ads", "--seconds 600 --autoplay greedy --tap-rate 1 --seed 7", "special"},
      {"greedy, the ads failing", "--seconds 400 --autoplay greedy --ads fail", "special"},
      {"random robot", "--seconds 300 --autoplay random --seed 3", "pins"},
      // The robot presses every widget on screen, the debug button that sets $1B too.
      {"random robot with the cheat", "--seconds 300 --autoplay random --seed 5 --cheat", "cheat"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const nlohmann::json line = Play(c.args, dir);
    if (line.empty()) continue;
    EXPECT_EQ(Keys(line["income"]), (std::vector<std::string>{"cheat", "pins", "special"})) << c.name;
    EXPECT_EQ(Keys(line["spent"]), (std::vector<std::string>{"ball", "loop", "map", "merge", "pin", "special"}))
        << c.name;
    EXPECT_EQ(line["start_money"], 120) << c.name;
    EXPECT_NE(line["income"][c.mustEarn], 0) << c.name << ": " << line.dump();
    ExpectBooksBalance(line, c.name);
  }
}

// Three runs one after another: shorter under the sanitisers, some five times slower.
#if PINSPIRAL_TESTS_SANITISED
constexpr const char* kContinuedRun = "--seconds 100 --autoplay greedy --tap-rate 1";
#else
constexpr const char* kContinuedRun = "--seconds 300 --autoplay greedy --tap-rate 1";
#endif

TEST(MoneyBooks, TheTotalsGoOnInTheSaveAndAnOldSaveStartsThemAtItsMoney) {
  TempDir dir;
  const std::string args = kContinuedRun;
  const nlohmann::json first = Play(args, dir);
  ASSERT_FALSE(first.empty());
  ExpectBooksBalance(first, "first run");
  // A second process goes on from the save: the totals cover both runs, from $120.
  const nlohmann::json second = Play(args, dir);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second["start_money"], 120);
  EXPECT_GT(second["income"]["pins"].get<std::int64_t>(), first["income"]["pins"].get<std::int64_t>());
  EXPECT_GE(second["spent"]["ball"].get<std::int64_t>(), first["spent"]["ball"].get<std::int64_t>());
  ExpectBooksBalance(second, "continued run");

  // A save from before the totals: they read as zeros, and the books start at the money
  // the continued run starts with.
  auto save = nlohmann::ordered_json::parse(ReadFile(dir / "playerdata.json"));
  ASSERT_TRUE(save.contains("moneyTotals"));
  save.erase("moneyTotals");
  WriteFile(dir / "playerdata.json", save.dump());
  const nlohmann::json third = Play(args, dir);
  ASSERT_FALSE(third.empty());
  EXPECT_EQ(third["start_money"], second["money"]);
  ExpectBooksBalance(third, "run from an old save");
}

std::vector<std::vector<std::string>> ReadCsv(const std::filesystem::path& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

TEST(MinuteReport, OneRowPerMinuteOfPlayAndTheLastAgreesWithTheSummary) {
  for (const char* policy : {"greedy --tap-rate 2", "random --seed 4"}) {
    TempDir dir;
    const std::filesystem::path report = dir / "report.csv";
    const nlohmann::json line = Play(std::string("--seconds 150 --autoplay ") + policy + " --report " + report.string(),
                                     dir);
    ASSERT_FALSE(line.empty()) << policy;
    const auto rows = ReadCsv(report);
    ASSERT_EQ(rows.size(), 4u) << policy;  // the header, 60 s, 120 s and the run's end
    const std::vector<std::string>& header = rows[0];
    ASSERT_EQ(header.size(), 4u + 3u * 4u + 6u + 4u) << policy;
    auto column = [&](const std::string& name) {
      const auto at = std::find(header.begin(), header.end(), name);
      EXPECT_NE(at, header.end()) << name;
      return static_cast<std::size_t>(at - header.begin());
    };
    for (const auto& row : rows) EXPECT_EQ(row.size(), header.size()) << policy;
    EXPECT_EQ(rows[1][column("seconds")], "60");
    EXPECT_EQ(rows[2][column("seconds")], "120");
    const std::vector<std::string>& last = rows[3];
    EXPECT_EQ(last[column("seconds")], "150");
    EXPECT_EQ(last[column("money")], line["money"].dump()) << policy;
    EXPECT_EQ(last[column("maps_unlocked")], line["maps_unlocked"].dump());
    for (std::size_t m = 0; m < 3; ++m) {
      const auto& road = line["roads"][m];
      const std::string n = std::to_string(m);
      EXPECT_EQ(last[column("balls_" + n)], std::to_string(road["balls"].get<int>() + road["queued"].get<int>()));
      EXPECT_EQ(last[column("pins_" + n)], road["pins"].dump());
      EXPECT_EQ(last[column("loops_" + n)], std::to_string(road["expand"].get<int>() + 1));
    }
    EXPECT_GT(std::stod(last[column("income_per_s_0")]), 0.0) << policy;
    EXPECT_EQ(std::stod(last[column("income_per_s_2")]), 0.0) << policy;  // still locked
    EXPECT_EQ(last[column("bought_ball")], line["roads"][0]["add_ball"].dump()) << policy;
    EXPECT_EQ(last[column("ads_reward_shown")], line["ads"]["reward_shown"].dump());
    EXPECT_EQ(last[column("ads_inter_shown")], line["ads"]["inter_shown"].dump());
  }
}

// A run killed partway (kill -9) leaves the rows of the minutes it played, each whole.
TEST(MinuteReport, ARunKilledPartwayLeavesItsWholeRowsSoFar) {
  TempDir dir;
  const std::filesystem::path report = dir / "report.csv";
  const std::string command = "exec " + Binary() + " --headless --seconds 100000000 --autoplay greedy --report " +
                              report.string() + " --data-dir " + (dir / "data").string() + " >/dev/null 2>&1";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The header and three minutes, then the kill lands wherever the run is.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::size_t lines = 0;
  while (lines < 4 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (std::filesystem::exists(report)) {
      const std::string text = ReadFile(report);
      lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
  ASSERT_GE(lines, 4u) << "no minute rows while the run went on";

  const std::string text = ReadFile(report);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "a torn last row";
  const auto rows = ReadCsv(report);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0][0], "seconds");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r;
    EXPECT_EQ(rows[r][0], std::to_string(60 * r)) << "row " << r;
  }
}

TEST(MinuteReport, AReportThatCannotBeWrittenFailsTheRunAndLeavesNoPartOfIt) {
  TempDir dir;
  // A missing folder is found before the run is played.
  const auto early = RunCommand(Binary() + " --headless --seconds 3600 --report " + (dir / "none" / "r.csv").string() +
                                " --data-dir " + (dir / "data").string());
  EXPECT_EQ(early.exitCode, 1);
  EXPECT_NE(early.err.find("cannot write the report"), std::string::npos) << early.err;
  EXPECT_NE(early.err.find("none"), std::string::npos) << early.err;
  EXPECT_TRUE(early.out.empty()) << early.out;

  // The write itself fails at the end (its temporary file cannot be made): the run says
  // so and fails, and no report is left behind.
  std::filesystem::create_directories(dir / "out" / "r.csv.tmp" / "in-the-way");
  const auto late = RunCommand(Binary() + " --headless --seconds 70 --report " + (dir / "out" / "r.csv").string() +
                               " --data-dir " + (dir / "data").string());
  EXPECT_EQ(late.exitCode, 1);
  EXPECT_NE(late.err.find("cannot write the report"), std::string::npos) << late.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "r.csv"));

  // A window run has no minutes of play to count.
  const auto windowed = RunCommand(Binary() + " --report " + (dir / "r.csv").string());
  EXPECT_EQ(windowed.exitCode, 2);
  EXPECT_NE(windowed.err.find("--report needs --headless"), std::string::npos) << windowed.err;
}

}  // namespace
