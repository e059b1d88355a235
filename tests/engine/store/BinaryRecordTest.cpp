/*
 * Sends a record of mixed member kinds through ToBinary and FromBinary, then damages the bytes and
 * checks how they are refused. Grown() supplies the record, and the offsets for patching single
 * bytes follow from its layout. A change to the order of Tree's fields, to Leaf's fields or to the
 * length of the name therefore has to be carried into the kShadeAt group of constants.
 */
#include "engine/store/BinaryRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

enum class Shade { Light = 0, Dark = 1 };
// Both limits are inclusive, as the refusal text "value 2 outside 0..1" shows. The function sits
// in the enum's own namespace, where argument-dependent lookup can find it from a template
// elsewhere.
std::pair<int, int> JsonEnumLimits(Shade) { return {0, 1}; }

struct Leaf {
  bool on = false;
  float weight = 1.0f;
  static constexpr auto kJsonFields =
      std::tuple{engine::JsonField{"on", &Leaf::on}, engine::JsonField{"weight", &Leaf::weight}};
};

// Every kind of member the record forms know.
struct Tree {
  std::int32_t count = 0;
  std::int64_t total = 0;
  std::string name;
  Shade shade = Shade::Light;
  glm::vec3 at{0.0f, 0.0f, 0.0f};
  Leaf top;
  std::vector<Leaf> leaves;
  std::shared_ptr<Leaf> shared;
  std::vector<std::shared_ptr<Leaf>> sharedLeaves;
  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"count", &Tree::count},   engine::JsonField{"total", &Tree::total},
      engine::JsonField{"name", &Tree::name},     engine::JsonField{"shade", &Tree::shade},
      engine::JsonField{"at", &Tree::at},         engine::JsonField{"top", &Tree::top},
      engine::JsonField{"leaves", &Tree::leaves}, engine::JsonField{"shared", &Tree::shared},
      engine::JsonField{"sharedLeaves", &Tree::sharedLeaves},
  };
};

// Holds values that a lossy form would drop: a total past 32 bits, a negative zero, the smallest
// denormal float, quotes and a newline in the name, and a null among the shared leaves.
Tree Grown() {
  Tree tree;
  tree.count = -7;
  tree.total = 5000000000;
  tree.name = "tall \"oak\"\n";
  tree.shade = Shade::Dark;
  tree.at = {1.5f, -0.0f, 1e-45f};
  tree.top = {true, 0.1f};
  tree.leaves = {{false, 2.0f}, {true, -3.25f}};
  tree.shared = std::make_shared<Leaf>(Leaf{true, 4.0f});
  tree.sharedLeaves = {std::make_shared<Leaf>(Leaf{false, 5.0f}), nullptr};
  return tree;
}

// Where in Grown()'s bytes a member starts: the bytes before it are all of its fixed-size
// members, so the offsets follow from the layout.
constexpr std::size_t kShadeAt = 4 + 8 + 4 + 11;
// kShadeAt is 27: count, total, the name's 4-byte length and its 11 characters. Shade takes 4
// bytes more and `at` 12, which gives 43.
constexpr std::size_t kTopOnAt = kShadeAt + 4 + 12;
// Steps over top (a 1-byte bool and a 4-byte float), the list's 4-byte length and the first leaf:
// 43 + 5 + 4 + 5 = 57.
constexpr std::size_t kSecondLeafOnAt = kTopOnAt + 5 + 4 + 5;
constexpr std::size_t kSecondLeafWeightAt = kSecondLeafOnAt + 1;

TEST(BinaryRecord, ReadsBackEveryMemberAsWritten) {
  const Tree grown = Grown();
  const std::vector<std::uint8_t> bytes = engine::ToBinary(grown);
  Tree read;
  std::string error;
  ASSERT_TRUE(engine::FromBinary(bytes, read, &error)) << error;
  // The JSON text spells out every member, bit-exact floats included; a null shared
  // record reads back as a fresh one, as from a JSON save.
  Tree expected = grown;
  expected.sharedLeaves[1] = std::make_shared<Leaf>();
  EXPECT_EQ(engine::ToJsonText(read), engine::ToJsonText(expected));
  EXPECT_TRUE(std::signbit(read.at.y));
  ASSERT_NE(read.shared, nullptr);
  EXPECT_NE(read.shared, grown.shared);  // a record of its own, not the writer's
  EXPECT_EQ(bytes[kShadeAt], 1);
  EXPECT_EQ(bytes[kTopOnAt], 1);
  EXPECT_EQ(bytes[kSecondLeafOnAt], 1);
}

TEST(BinaryRecord, RefusesBytesThatAreNotAWholeRecordAndLeavesTheRecordAsItWas) {
  const std::vector<std::uint8_t> good = engine::ToBinary(Grown());
  // Overwrites bytes in a copy and keeps its length, so the replacement has to fit before the end.
  const auto with = [&](std::size_t at, std::vector<std::uint8_t> replaced) {
    std::vector<std::uint8_t> bytes = good;
    std::copy(replaced.begin(), replaced.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::uint8_t> nanBytes(4);
  std::memcpy(nanBytes.data(), &nan, 4);
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };
  // Offset 12 holds the name's length, right after count and total, and kTopOnAt + 5 the length of
  // leaves. Lengths and enums are stored lowest byte first.
  const Case cases[] = {
      {"nothing", {}, "count: cut short"},
      {"a byte past the end", trailing, "1 bytes past the end"},
      {"an enum outside its limits", with(kShadeAt, {2, 0, 0, 0}), "shade: value 2 outside 0..1"},
      {"a bool of 2", with(kSecondLeafOnAt, {2}), "leaves[1].on: a bool of 2"},
      {"a float that is not finite", with(kSecondLeafWeightAt, nanBytes), "leaves[1].weight: a float that is not finite"},
      {"a list longer than the bytes", with(kTopOnAt + 5, {0xFF, 0xFF, 0xFF, 0x7F}), "leaves: cut short"},
      {"a string longer than the bytes", with(12, {0xFF, 0, 0, 0}), "name: cut short"},
  };
  for (const Case& c : cases) {
    Tree kept = Grown();
    // The patched bytes hold a count of -7, so a reader that stored members as it went would
    // overwrite the 99 before meeting the bad one.
    kept.count = 99;
    std::string error;
    EXPECT_FALSE(engine::FromBinary(c.bytes, kept, &error)) << c.what;
    EXPECT_EQ(error, c.reason) << c.what;
    EXPECT_EQ(kept.count, 99) << c.what;
  }
  // Cut anywhere short of its end, it is refused.
  for (std::size_t size = 0; size < good.size(); ++size) {
    Tree read;
    // The error pointer may be null; the refusal then shows in the return value alone.
    EXPECT_FALSE(engine::FromBinary(std::span(good).first(size), read, nullptr)) << size << " bytes";
  }
}

}  // namespace
