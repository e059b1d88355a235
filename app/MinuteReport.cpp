#include "app/MinuteReport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>

#include "core/GameManager.h"
#include "engine/platform/LocalAdService.h"
#include "engine/store/Storage.h"
#include "engine/store/SafeFileWriter.h"
#include "game/GameSetup.h"
#include "road/RoadManager.h"

namespace {

void Append(std::string& out, std::int64_t value) {
  out += std::to_string(value);
  out.push_back(',');
}

// Income per second to the cent, as the panel shows it.
void AppendRate(std::string& out, float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f,", static_cast<double>(value));
  out += text;
}

std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const std::filesystem::path p(path);
  std::string folder = p.parent_path().string();
  if (folder.empty()) folder = ".";
  return {folder, p.filename().string()};
}

}  // namespace

MinuteReport::MinuteReport(std::string path) : path_(std::move(path)) {
  std::tie(folder_, name_) = FolderAndName(path_);
}

MinuteReport::~MinuteReport() = default;

std::string MinuteReport::ProblemWithPath(const std::string& path) {
  const auto [folder, name] = FolderAndName(path);
  if (name.empty() || name == "." || name == "..") return "\"" + path + "\" names no file";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return "there is no folder \"" + folder + "\"";
  if (std::filesystem::is_directory(path, error)) return "\"" + path + "\" is a folder";
  return {};
}

void MinuteReport::Finish(std::int64_t frames, const GameWorld& world) {
  if (frames > lastRowFrame_) AddRow(static_cast<double>(frames) / 60.0, world);
}

void MinuteReport::AddRow(double seconds, const GameWorld& world) {
  lastRowFrame_ = std::llround(seconds * 60.0);
  if (text_.empty()) {
    // Every map of the scene has its columns from the first row on, unlocked or not.
    maps_ = world.roads.size();
    text_ = "seconds,money,maps_unlocked,current_map";
    for (std::size_t m = 0; m < maps_; ++m) {
      const std::string n = std::to_string(m);
      text_ += ",income_per_s_" + n + ",balls_" + n + ",pins_" + n + ",loops_" + n;
    }
    for (int kind = 0; kind < kPurchaseKindCount; ++kind)
      text_ += std::string(",bought_") + PurchaseKindName(static_cast<PurchaseKind>(kind));
    text_ += ",offer_extra_ball,offer_speed,ads_inter_shown,ads_reward_shown\n";
  }
  std::string& row = text_;
  char time[32];
  std::snprintf(time, sizeof time, "%.0f,", seconds);
  row += time;
  Append(row, engine::PlayerPrefs::GetInt("Money", 0));
  const GameManager* game = world.gameManager;
  Append(row, game != nullptr ? game->PlayerSaveData.numMapUnlock : 0);
  Append(row, game != nullptr ? game->currentMapId : 0);
  for (std::size_t m = 0; m < maps_; ++m) {
    RoadManager* road = m < world.roads.size() ? world.roads[m] : nullptr;
    const bool unlocked = road != nullptr && game != nullptr && static_cast<int>(m) < game->PlayerSaveData.numMapUnlock;
    // The panel's figure at normal speed (no tap or offer speed-up); 0 for a locked map.
    AppendRate(row, unlocked ? road->CalcMapIncome() : 0.0f);
    Append(row, road != nullptr ? static_cast<std::int64_t>(road->BallsOnMap().size() + road->QueueBalls.size()) : 0);
    Append(row, road != nullptr ? static_cast<std::int64_t>(road->PinsOnMap().size()) : 0);
    Append(row, road != nullptr ? 1 + std::int64_t{road->expandTimes} : 0);
  }
  const GameManager::MoneyFlows flows = game != nullptr ? game->moneyFlows : GameManager::MoneyFlows{};
  for (const std::int64_t n : flows.bought) Append(row, n);
  Append(row, game != nullptr ? game->offersUsed.extraBall : 0);
  Append(row, game != nullptr ? game->offersUsed.speed : 0);
  Append(row, world.ads != nullptr ? world.ads->InterstitialsShown() : 0);
  Append(row, world.ads != nullptr ? world.ads->RewardedShown() : 0);
  row.back() = '\n';
  Stream();
}

void MinuteReport::Stream() {
  if (writer_ == nullptr) {
    // A disk that fails during the run says nothing yet: the write at the end tells it,
    // once, as the report's outcome.
    writer_ = std::make_unique<engine::SafeFileWriter>(folder_, [](const std::string&) {});
    // An old report leaves no backup behind.
    writer_->NeverKeepBackups();
  }
  handed_.assign(text_);
  writer_->WriteSwap(name_, handed_);
}

void MinuteReport::Flush() {
  if (writer_ != nullptr) writer_->Flush();
}

bool MinuteReport::Write(std::string* error) {
  if (writer_ != nullptr) {
    // The last word is the write below: what the writer still holds is dropped unwritten.
    writer_->Forget(name_);
    writer_->Stop();
  }
  // Replaced whole through a file beside it.
  return engine::SafeFileWriter::WriteFileNow(folder_, name_, text_, error, /*keepBackup=*/true);
}
