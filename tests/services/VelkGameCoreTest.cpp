/*
 * Checks the static helpers of VelkGameCore: money and countdown texts, label setting, distance,
 * viewport conversion and the pointer raycast. The money text is tested twice, against a
 * hand-written table and against a second implementation run over edge values and random amounts.
 * The text and distance tests need no scene. The viewport and raycast tests build small ones with
 * an orthographic camera, and the raycast also needs the input and physics services and a bound
 * scene.
 */
#include "services/VelkGameCore.h"

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using VelkCore::VelkGameCore;

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// One amount with its expected text at up to two decimals and at none.
struct MoneyCase {
  int amount;
  const char* withTwo;
  const char* withZero;
};
// Halves go to the even neighbour: 1500 without decimals is 1.5 and gives 2K, and 2500 is 2.5 and
// gives 2K as well. The unit is chosen before rounding, so 999999 stays in thousands and becomes
// 1000K, not 1M. Amounts below 1000 in size keep all their digits, and kMin is written out in
// full.
constexpr MoneyCase kMoney[] = {
    {0, "0", "0"},
    {999, "999", "999"},
    {1000, "1K", "1K"},
    {1234, "1.23K", "1K"},
    {1235, "1.24K", "1K"},
    {1245, "1.24K", "1K"},
    {1500, "1.5K", "2K"},
    {2500, "2.5K", "2K"},
    {12345, "12.34K", "12K"},
    {123456, "123.46K", "123K"},
    {999994, "999.99K", "1000K"},
    {999995, "1000K", "1000K"},
    {999999, "1000K", "1000K"},
    {1000000, "1M", "1M"},
    {1234567, "1.23M", "1M"},
    {8000000, "8M", "8M"},
    {16777217, "16.78M", "17M"},
    {200000000, "200M", "200M"},
    {999999999, "1000M", "1000M"},
    {1000000000, "1B", "1B"},
    {kMax, "2.15B", "2B"},
    {-1500, "-1.5K", "-2K"},
    {-999, "-999", "-999"},
    {kMin, "-2147483648", "-2147483648"},
};

TEST(MoneyText, MatchesWorkedValues) {
  for (const auto& c : kMoney) {
    EXPECT_EQ(VelkGameCore::ConvertLongNumToMoneyText(c.amount, 2), c.withTwo) << c.amount;
    EXPECT_EQ(VelkGameCore::ConvertLongNumToMoneyText(c.amount, 0), c.withZero) << c.amount;
  }
}

TEST(MoneyText, RejectsDecimalsOutsideZeroToSix) {
  for (int digit : {-1, 7, kMin, kMax})
    EXPECT_THROW(VelkGameCore::ConvertLongNumToMoneyText(1234, digit), std::invalid_argument) << digit;
  // The digit count is an upper limit: trailing zeros are dropped, so six decimals still give
  // 1.234K.
  EXPECT_EQ(VelkGameCore::ConvertLongNumToMoneyText(1234, 6), "1.234K");
  EXPECT_EQ(VelkGameCore::ConvertLongNumToMoneyText(1234567, 6), "1.234567M");
}

// An independent writing of the money text: float steps taken in double and rounded to
// float after each one, ties found on the exact double, the result printed in fixed
// notation with as many decimals as seven significant digits leave, then trimmed.
double F(double x) { return static_cast<double>(static_cast<float>(x)); }

std::string ReferenceMoneyText(int num, int digit) {
  // Widened first, because the magnitude of kMin does not fit in an int.
  const std::int64_t magnitude = std::llabs(static_cast<long long>(num));
  if (magnitude < 1000 || num == kMin) return std::to_string(num);
  double divisor = 1e9;
  const char* unit = "B";
  if (magnitude < 1000000) {
    divisor = 1e3;
    unit = "K";
  } else if (magnitude < 1000000000) {
    divisor = 1e6;
    unit = "M";
  }
  // Two roundings on purpose: the amount becomes a float before the division, so 16777217 is
  // already 16777216 here, and the quotient is rounded again.
  const double value = F(F(num) / divisor);
  const double scale = std::pow(10.0, digit);
  const double s = F(value * scale);
  double whole = 0.0;
  // An exact half goes to the even neighbour under the default rounding mode, 2.5 to 2 and 3.5 to
  // 4. Anything else is moved by a half away from zero and cut back to a whole number.
  if (s - std::floor(s) == 0.5)
    whole = std::nearbyint(s);
  else if (s >= 0.0)
    whole = std::floor(F(s + 0.5));
  else
    whole = std::ceil(F(s - 0.5));
  const double r = F(whole / scale);
  const double size = std::fabs(r);
  // Four digits do occur: 999999 rounds up to 1000 within its unit.
  const int integerDigits = size < 10.0 ? 1 : size < 100.0 ? 2 : size < 1000.0 ? 3 : 4;
  char buffer[64];
  // Seven significant digits in all: 1.23 prints as 1.230000 and 1000 as 1000.000. At least three
  // decimals are always printed, so the trimming of zeros below stops at the point and cannot eat
  // into the whole part.
  std::snprintf(buffer, sizeof buffer, "%.*f", 7 - integerDigits, r);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + unit;
}

TEST(MoneyText, MatchesAReferenceOverBandEdgesPowersAndRandomAmounts) {
  std::vector<int> amounts;
  const std::int64_t edges[] = {0, 999, 1000, 999999, 1000000, 999999999, 1000000000, kMax, 16777216};
  for (std::int64_t edge : edges)
    for (std::int64_t d = -2; d <= 2; ++d) {
      // Worked out in 64 bits, since edges near kMax go past an int. For kMax + 1 the positive
      // value is dropped but its negative, kMin, is kept; for kMax + 2 both are dropped.
      const std::int64_t a = edge + d;
      if (a <= kMax) amounts.push_back(static_cast<int>(a));
      if (-a >= kMin) amounts.push_back(static_cast<int>(-a));
    }
  amounts.push_back(kMin);
  amounts.push_back(kMin + 1);
  for (std::int64_t p = 1; p <= 1000000000; p *= 10) {
    amounts.push_back(static_cast<int>(p));
    amounts.push_back(static_cast<int>(-p));
  }
  // A fixed seed gives the same amounts on every run, so a mismatch can be repeated.
  std::mt19937 random(0x5EEDu);
  for (int i = 0; i < 300000; ++i) {
    const auto bits = static_cast<std::int32_t>(random());
    // Half the draws spread evenly over 32 bits (mostly billions), half over the decades.
    if (i % 2 == 0) {
      amounts.push_back(bits);
    } else {
      // The limit is a power of ten from 1000 to 1000000000, so thousands and millions are drawn
      // about as often as larger amounts.
      const std::int64_t limit = static_cast<std::int64_t>(std::pow(10.0, 3 + static_cast<int>(random() % 7u)));
      const std::int64_t a = static_cast<std::int64_t>(random()) % limit;
      // The amount is below the limit and fits an int; the sign comes from the other draw.
      amounts.push_back(static_cast<int>(bits < 0 ? -a : a));
    }
  }
  for (int amount : amounts)
    for (int digit = 0; digit <= 6; ++digit)
      ASSERT_EQ(VelkGameCore::ConvertLongNumToMoneyText(amount, digit), ReferenceMoneyText(amount, digit))
          << amount << " with " << digit << " digits";
}

TEST(MoneyText, NeverWritesAnExponentOrAComma) {
  // Large amounts at each allowed number of decimals are where a general float format would switch
  // to an exponent.
  for (int digit = 0; digit <= 6; ++digit)
    for (int amount : {kMax, kMin, 999999, 1000, -1000, 1000000007, 10000001, -987654321}) {
      const std::string text = VelkGameCore::ConvertLongNumToMoneyText(amount, digit);
      EXPECT_EQ(text.find_first_of("eE,"), std::string::npos) << text;
    }
}

TEST(Countdown, ShowsMinutesAndSeconds) {
  struct Case {
    float timer;
    const char* text;
  };
  // Fractions are cut toward zero, so 9.9 shows 09 and -0.99 shows 00. Minutes do not roll over
  // into hours: 3725 is 62 minutes and 5 seconds. The last timer is the largest float below 2^31,
  // and it is exactly 35791392 minutes.
  const Case cases[] = {
      {0.0f, "00 : 00"},      {9.9f, "00 : 09"},    {75.2f, "01 : 15"},
      {599.9f, "09 : 59"},    {600.0f, "10 : 00"},  {3725.0f, "62 : 05"},
      {-0.5f, "00 : 00"},     {-0.99f, "00 : 00"},  {60.0f, "01 : 00"},
      {2147483520.0f, "35791392 : 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(VelkGameCore::TimerCountShow(c.timer), c.text) << c.timer;
}

TEST(Countdown, OutOfRangeTimersTakeTheGameConversion) {
  // +inf and NaN convert to INT32_MIN like any out-of-range float; nothing overflows.
  const std::string fromMin = "0-35791394 : 0-8";
  EXPECT_EQ(VelkGameCore::TimerCountShow(std::numeric_limits<float>::infinity()), fromMin);
  EXPECT_EQ(VelkGameCore::TimerCountShow(std::numeric_limits<float>::quiet_NaN()), fromMin);
}

// Stands in for a text label; SetTMGUI is a template and needs no more than SetText from its
// argument.
struct FakeLabel {
  std::string text = "old";
  void SetText(std::string value) { text = std::move(value); }
};

TEST(SetTMGUI, SetsAPresentLabelAndIgnoresAnAbsentOne) {
  FakeLabel label;
  VelkGameCore::SetTMGUI(&label, "$1.5K");
  EXPECT_EQ(label.text, "$1.5K");
  // The type is spelled out because it cannot be deduced from nullptr. The call must simply
  // return.
  VelkGameCore::SetTMGUI<FakeLabel>(nullptr, "ignored");
}

TEST(VelkDeistance, IsTheEuclideanDistance) {
  // The differences are 3, 4 and 12, and 9 + 16 + 144 is 169, the square of 13.
  EXPECT_EQ(VelkGameCore::VelkDeistance({1.0f, 2.0f, 3.0f}, {4.0f, 6.0f, 15.0f}), 13.0f);
  EXPECT_EQ(VelkGameCore::VelkDeistance({-1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}), 0.0f);
}

}  // namespace

namespace {

TEST(ViewportPosition, MapsTheViewOfTheCanvasCameraOntoZeroToOne) {
  engine::Scene scene;
  engine::GameObject& object = scene.CreateObject("Camera");
  engine::Camera& camera = object.AddComponent<engine::Camera>();
  camera.orthographicSize = 5.0f;  // 10 units high; 540 x 960 makes it 5.625 wide
  // The conversion is a template that reads the camera from worldCamera, so a one-member struct
  // will do as the canvas.
  struct Canvas {
    engine::Camera* worldCamera = nullptr;
  } canvas{&camera};
  struct Case {
    glm::vec3 world;
    glm::vec2 viewport;
  };
  // Half the width is 2.8125 and half the height 5, so the third point is the bottom right corner.
  // Its different depth does not matter to an orthographic camera.
  const Case cases[] = {
      {{0.0f, 0.0f, 10.0f}, {0.5f, 0.5f}},
      {{0.0f, 5.0f, 10.0f}, {0.5f, 1.0f}},
      {{2.8125f, -5.0f, 3.0f}, {1.0f, 0.0f}},  // +x is the right of the screen
  };
  for (const Case& c : cases) {
    const glm::vec3 p = VelkCore::VelkGameCore::ConvertViewPosToCavansPos(c.world, canvas);
    EXPECT_NEAR(p.x, c.viewport.x, 1e-5f);
    EXPECT_NEAR(p.y, c.viewport.y, 1e-5f);
    // The result carries no depth: z is 0 for points at either distance.
    EXPECT_EQ(p.z, 0.0f);
  }
}

}  // namespace

namespace {

// The main camera at the origin looks along +z at a 2-unit box 10 units away (layer 3),
// with a sphere on layer 4 hidden behind it.
struct PointerScene {
  engine::Scene scene;
  engine::Input& input = scene.AddService<engine::Input>();
  engine::PhysicsWorld& physics = scene.AddService<engine::PhysicsWorld>();
  engine::Collider* box = nullptr;
  engine::Collider* behind = nullptr;

  PointerScene() {
    engine::Camera& camera = scene.CreateObject("Camera").AddComponent<engine::Camera>();
    camera.orthographicSize = 5.0f;
    // The raycast starts from the scene's main camera, so it has to be set by hand.
    scene.mainCamera = &camera;
    engine::GameObject& boxObject = scene.CreateObject("Box");
    boxObject.transform().SetPosition({0.0f, 0.0f, 10.0f});
    boxObject.layer = 3;
    auto& boxCollider = boxObject.AddComponent<engine::BoxCollider>();
    boxCollider.SetSize({2.0f, 2.0f, 2.0f});
    box = &boxCollider;
    engine::GameObject& sphereObject = scene.CreateObject("Behind");
    sphereObject.transform().SetPosition({0.0f, 0.0f, 20.0f});
    sphereObject.layer = 4;
    behind = &sphereObject.AddComponent<engine::SphereCollider>();
  }
  // Moves the pointer, runs a frame so the scene takes in the new input, then casts with the scene
  // bound, as the static raycast is given none. Without a mask the overload that takes only a
  // distance is called.
  engine::RaycastHit At(glm::vec2 pointer, float distance, std::optional<engine::LayerMask> mask = std::nullopt) {
    input.SetPointer(pointer);
    scene.Tick(1.0 / 60.0);
    const engine::Scene::Bind bound(scene);
    return mask ? VelkGameCore::VelkRaycastMouse(distance, *mask) : VelkGameCore::VelkRaycastMouse(distance);
  }
};

TEST(VelkRaycastMouse, GivesTheFirstColliderUnderThePointerOrTheEmptyHit) {
  PointerScene s;
  // The middle of the 540 x 960 screen, which looks straight along +z at the box.
  const glm::vec2 middle{270.0f, 480.0f};
  const engine::RaycastHit hit = s.At(middle, 100.0f);
  EXPECT_EQ(hit.collider, s.box);
  // The box is 2 units deep around z = 10, so its near face is at 9 and the normal there points
  // back at the camera.
  EXPECT_NEAR(hit.point.z, 9.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  EXPECT_GT(hit.distance, 0.0f);
  // A ray that starts a little in front of the camera measures less than 9, so only the range is
  // checked.
  EXPECT_LE(hit.distance, 9.0f + 1e-4f);

  struct Case {
    const char* name;
    glm::vec2 pointer;
    float distance;
    std::optional<engine::LayerMask> mask;
    const engine::Collider* expected;
  };
  // A reach of 5 ends before the face at 9. Pointer x = 20 is about 2.6 units left of the middle,
  // outside the box's 1. A mask of layer 4 lets the ray pass the box and reach the sphere.
  const Case cases[] = {
      {"too short", middle, 5.0f, std::nullopt, nullptr},
      {"beside the box", {20.0f, 480.0f}, 100.0f, std::nullopt, nullptr},
      {"the box's layer", middle, 100.0f, engine::LayerBit(3), s.box},
      {"through the box to layer 4", middle, 100.0f, engine::LayerBit(4), s.behind},
      {"no layer", middle, 100.0f, engine::LayerMask{0}, nullptr},
  };
  for (const Case& c : cases) {
    const engine::RaycastHit got = s.At(c.pointer, c.distance, c.mask);
    EXPECT_EQ(got.collider, c.expected) << c.name;
    // A miss must give the empty hit with zero distance and point, not values left from an earlier
    // cast.
    if (c.expected == nullptr) {
      EXPECT_EQ(got.distance, 0.0f) << c.name;
      EXPECT_EQ(got.point, glm::vec3(0.0f)) << c.name;
    }
  }
  // Without a main camera there is nothing to cast from.
  s.scene.mainCamera = nullptr;
  EXPECT_EQ(s.At(middle, 100.0f).collider, nullptr);
}

}  // namespace
