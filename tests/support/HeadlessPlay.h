#pragma once
// Runs the game binary headless on a data directory and reads its summary line: what the
// app tests play through, exactly as a player's command line would. For the test
// programs that are told where the binary is (PINSPIRAL_BINARY).
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace headless_play {

inline std::string Binary() { return PINSPIRAL_BINARY; }

// An empty object (and a failure naming the options) when the run does not end well.
inline nlohmann::json Play(const std::string& args, const testing_support::TempDir& dir) {
  const auto result = testing_support::RunCommand(Binary() + " --headless " + args + " --data-dir " + dir.Str());
  EXPECT_EQ(result.exitCode, 0) << args << ": " << result.err;
  if (result.exitCode != 0) return nlohmann::json::object();
  const nlohmann::json summary = nlohmann::json::parse(result.out, nullptr, false);
  EXPECT_FALSE(summary.is_discarded()) << args << ": the summary is not JSON: " << result.out;
  return summary.is_discarded() ? nlohmann::json::object() : summary;
}

}  // namespace headless_play
