#pragma once
// Values pinned in the repository (tests/pinned/NAME): results of long plays that any
// change to the game's arithmetic moves, such as the autoplayed hour's summary line. A
// test compares what it got with the pinned text; with PINSPIRAL_PINNED_OUT set to a
// folder it also writes what it got there, which is how scripts/refresh-pinned.sh
// makes new pinned values.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace pinned {

inline std::filesystem::path PinnedFile(const std::string& name) {
  return std::filesystem::path(PINSPIRAL_SOURCE_DIR) / "tests" / "pinned" / name;
}

// A short view of text around offset, on one line.
inline std::string Around(const std::string& text, std::size_t offset) {
  const std::size_t from = offset > 60 ? offset - 60 : 0;
  std::string part = text.substr(from, 120);
  std::replace(part.begin(), part.end(), '\n', '|');
  return (from > 0 ? "..." : "") + part + (from + 120 < text.size() ? "..." : "");
}

// Passes when actual is the pinned text of name; otherwise says where the two part.
inline testing::AssertionResult MatchesPinned(const std::string& name, const std::string& actual) {
  if (const char* out = std::getenv("PINSPIRAL_PINNED_OUT")) {
    std::ofstream file(std::filesystem::path(out) / name, std::ios::binary);
    file << actual;
  }
  const std::filesystem::path path = PinnedFile(name);
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return testing::AssertionFailure() << "no pinned value " << path.string()
                                       << ": run scripts/refresh-pinned.sh to make it";
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string expected = buffer.str();
  if (expected == actual) return testing::AssertionSuccess();
  const auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto offset = static_cast<std::size_t>(e - expected.begin());
  const auto line = 1 + std::count(expected.begin(), e, '\n');
  return testing::AssertionFailure()
         << name << " is not the value pinned in tests/pinned/" << name
         << ": the game now plays or computes differently (a price, an income, a speed, a choice).\n"
         << "  they part at line " << line << ", character " << offset << ":\n"
         << "  pinned: " << Around(expected, offset) << "\n"
         << "  now:    " << Around(actual, offset) << "\n"
         << "If the change is meant, run scripts/refresh-pinned.sh (it rewrites the pinned values and "
            "shows what changed) and commit tests/pinned/.";
}

}  // namespace pinned
