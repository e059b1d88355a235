/*
 * Pins the numbers a spline gives: arc length, lookups by percent, the frame at a place, and its
 * answers after edits and for broken input. Most splines come from MakeSpline, often fed by Helix,
 * and are compared with closed-form curves, with their own control points, or with answers saved
 * earlier from the same spline. Point edits reach the evaluated curve at Rebuild, so the tests
 * edit, rebuild and then query; one queries in between on purpose.
 */
#include "engine/path/Spline.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

namespace {

using engine::ControlPoint;
using engine::PathSample;
using engine::Spline;

Spline MakeSpline(const std::vector<glm::vec3>& positions) {
  Spline spline;
  for (std::size_t i = 0; i < positions.size(); ++i) spline.SetPoint(i, ControlPoint::FromPosition(positions[i]));
  spline.Rebuild();
  return spline;
}

// A road-like helix: loops of the given radius dropping `drop` per loop.
std::vector<glm::vec3> Helix(int pointsPerLoop, float loops, float radius, float drop) {
  std::vector<glm::vec3> points;
  // The extra one closes the last loop: 64 points and one loop give 65, the last back over the
  // first. A product that is not whole is cut down, so 9 points and 2.5 loops give 22 + 1 = 23,
  // ending at turn 22/9.
  const int count = static_cast<int>(static_cast<float>(pointsPerLoop) * loops) + 1;
  for (int i = 0; i < count; ++i) {
    const float turn = static_cast<float>(i) / static_cast<float>(pointsPerLoop);
    const float angle = turn * glm::two_pi<float>();
    points.emplace_back(radius * std::cos(angle), -drop * turn, radius * std::sin(angle));
  }
  return points;
}

void ExpectPointNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const char* what) {
  // A NaN in either point makes the distance NaN, which fails this comparison too.
  EXPECT_LT(glm::distance(actual, expected), tolerance)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
      << expected.y << ", " << expected.z << ")";
}

struct LengthCase {
  const char* name;
  std::vector<glm::vec3> points;
  double expected;
};

TEST(Spline, MeasuresKnownCurvesWithinATenthOfAPercent) {
  // The circumference is about 31.416. Unrolled, a loop that drops 2 is the long side of a right
  // triangle with legs 31.416 and 2, about 31.480, so the three loops in the table come to about
  // 94.44.
  const double circle = 2.0 * glm::pi<double>() * 5.0;
  const LengthCase cases[] = {
      {"straight line", {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}}, 8.0},
      {"two-point line", {{1, 2, 3}, {1, 2, 13}}, 10.0},
      {"circle of 64 points", Helix(64, 1.0f, 5.0f, 0.0f), circle},
      {"three loops dropping 2 per loop", Helix(24, 3.0f, 5.0f, 2.0f), 3.0 * std::sqrt(circle * circle + 4.0)},
  };
  for (const auto& c : cases) {
    const Spline spline = MakeSpline(c.points);
    EXPECT_NEAR(spline.GetLength(), c.expected, c.expected * 1e-3) << c.name;
    EXPECT_FLOAT_EQ(spline.CalculateLength(), spline.GetLength()) << c.name;
  }
}

TEST(Spline, PercentIsFractionOfArcLengthEvenWithUnevenSpacing) {
  // Points crowd at the start of a bend and thin out along it and on the straight after.
  std::vector<glm::vec3> points;
  // On the radius of 5 the gaps run from about 0.7 (8 degrees) to 3.9 (45 degrees), and the two
  // points after add straights of 4 and 8. If percent were shared out by segment instead of
  // length, the steps below would differ widely.
  for (float degrees : {0.0f, 8.0f, 16.0f, 24.0f, 45.0f, 90.0f})
    points.emplace_back(5.0f * std::cos(glm::radians(degrees)), 0.0f, 5.0f * std::sin(glm::radians(degrees)));
  points.emplace_back(-4.0f, 0.0f, 5.0f);
  points.emplace_back(-12.0f, 0.0f, 5.0f);
  const Spline spline = MakeSpline(points);
  const float length = spline.GetLength();
  constexpr int kSteps = 400;
  const float step = length / kSteps;
  glm::vec3 previous = spline.EvaluatePosition(0.0);
  for (int i = 1; i <= kSteps; ++i) {
    const glm::vec3 current = spline.EvaluatePosition(static_cast<double>(i) / kSteps);
    // Equal percent steps are equal distance steps (chords of a smooth curve at this
    // scale are shorter than the arc by far less than the tolerance).
    EXPECT_NEAR(glm::distance(previous, current), step, step * 0.01f) << "step " << i;
    previous = current;
  }
  EXPECT_NEAR(spline.CalculateLength(0.0, 0.5), length * 0.5f, 1e-4f);
  // The ends may come in either order: 0.75 to 0.25 measures positive as well.
  EXPECT_NEAR(spline.CalculateLength(0.75, 0.25), length * 0.5f, 1e-4f);
  EXPECT_NEAR(spline.PercentAtDistance(length * 0.3f), 0.3, 1e-6);
}

TEST(Spline, PassesThroughEveryControlPoint) {
  const std::vector<glm::vec3> points = Helix(9, 2.5f, 4.0f, 1.5f);
  const Spline spline = MakeSpline(points);
  ExpectPointNear(spline.EvaluatePosition(0.0), points.front(), 1e-5f, "start");
  ExpectPointNear(spline.EvaluatePosition(1.0), points.back(), 1e-5f, "end");
  for (std::size_t i = 0; i < points.size(); ++i) {
    ExpectPointNear(spline.Evaluate(spline.PercentAtPoint(i)).position, points[i], 1e-4f, "control point");
    if (i > 0) {
      EXPECT_GT(spline.PercentAtPoint(i), spline.PercentAtPoint(i - 1));
    }
  }
  EXPECT_DOUBLE_EQ(spline.PercentAtPoint(points.size() - 1), 1.0);
}

TEST(Spline, FrameIsUnitTangentWithPerpendicularUpAndRight) {
  Spline spline = MakeSpline(Helix(16, 2.0f, 5.0f, 3.0f));
  // Half the width of the central difference. The path is about 63 long, so the chord spans about
  // 0.0126: short enough to follow the tangent, long enough to drown the float rounding of
  // coordinates near 5.
  const double h = 1e-4;
  // The samples run from 0.01 to 0.972, so p - h and p + h stay inside 0 to 1 and clamping at an
  // end cannot shorten the chord.
  for (double p = 0.01; p < 1.0; p += 0.037) {
    const PathSample s = spline.Evaluate(p);
    const glm::vec3 chord = spline.EvaluatePosition(p + h) - spline.EvaluatePosition(p - h);
    ExpectPointNear(s.forward, glm::normalize(chord), 1e-3f, "forward along the tangent");
    EXPECT_NEAR(glm::length(s.forward), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(s.up), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(s.up, s.forward), 0.0f, 1e-5f);
    // Right is the side an object facing forward with this up has on its +x.
    ExpectPointNear(s.right, glm::normalize(glm::cross(s.up, s.forward)), 1e-5f, "right");
    EXPECT_GT(s.up.y, 0.9f) << "default normals keep up near world up on a gentle slope";
    EXPECT_DOUBLE_EQ(s.percent, p);
  }
}

TEST(Spline, InterpolatesNormalSizeAndColourBetweenPoints) {
  Spline spline;
  ControlPoint a = ControlPoint::FromPosition({0, 0, 0});
  ControlPoint b = ControlPoint::FromPosition({0, 0, 10});
  // The banked normal is already square to the path along z, so making up perpendicular to forward
  // leaves it unchanged at the end.
  b.normal = glm::normalize(glm::vec3(1, 1, 0));
  b.size = 3.0f;
  b.color = glm::vec4(0, 0, 0, 1);
  spline.SetPoints({a, b});
  spline.Rebuild();

  const PathSample start = spline.Evaluate(0.0);
  ExpectPointNear(start.up, {0, 1, 0}, 1e-5f, "start up");
  ExpectPointNear(start.forward, {0, 0, 1}, 1e-5f, "start forward");
  ExpectPointNear(start.right, {1, 0, 0}, 1e-5f, "start right");

  const PathSample end = spline.Evaluate(1.0);
  ExpectPointNear(end.up, b.normal, 1e-5f, "end up follows the banked normal");
  EXPECT_FLOAT_EQ(end.size, 3.0f);
  EXPECT_FLOAT_EQ(end.color.x, 0.0f);

  const PathSample middle = spline.Evaluate(0.5);
  EXPECT_GT(middle.size, 1.0f);
  EXPECT_LT(middle.size, 3.0f);
  EXPECT_GT(middle.up.x, 0.0f);
  EXPECT_LT(middle.up.x, end.up.x);
}

// The default normal points up and the path points down, so removing the part along the path
// leaves nothing to normalise. The test does not fix which way the fallback points, just that up
// is unit and square to forward.
TEST(Spline, UpFallsBackWhenThePathRunsAlongItsNormal) {
  // A straight vertical drop, as at the bottom of a tube.
  const Spline spline = MakeSpline({{0, 5, 0}, {0, 0, 0}});
  const PathSample s = spline.Evaluate(0.5);
  ExpectPointNear(s.forward, {0, -1, 0}, 1e-5f, "forward");
  EXPECT_NEAR(glm::length(s.up), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(s.up, s.forward), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(s.right), 1.0f, 1e-5f);
}

// The helix has 13 points, and its last segment runs from 11 to 12. A new neighbour past point 12
// may bend that segment, so what must stay put is the part up to point 11, which is oldCount - 2.
TEST(Spline, AppendingPointsKeepsAllButTheLastOldSegment) {
  std::vector<glm::vec3> points = Helix(12, 1.0f, 5.0f, 2.0f);
  Spline spline = MakeSpline(points);
  const std::size_t oldCount = points.size();
  const float oldLength = spline.GetLength();
  // Everything before the last old segment, measured before the append.
  const double oldKeptPercent = spline.PercentAtPoint(oldCount - 2);
  const float keptLength = spline.CalculateLength(0.0, oldKeptPercent);
  std::vector<glm::vec3> keptPositions;
  for (int i = 0; i <= 50; ++i) keptPositions.push_back(spline.EvaluatePosition(oldKeptPercent * i / 50.0));

  const std::uint64_t version = spline.Version();
  // Moved down by 2, the second helix begins on the old end, (5, -2, 0), so its first point is
  // left out. Its other 12 take the indices 13 to 24, which makes 25 points in all.
  const std::vector<glm::vec3> more = Helix(12, 1.0f, 5.0f, 2.0f);
  for (std::size_t i = 1; i < more.size(); ++i)
    spline.SetPoint(oldCount - 1 + i, ControlPoint::FromPosition(more[i] + glm::vec3(0.0f, -2.0f, 0.0f)));
  spline.Rebuild();

  EXPECT_EQ(spline.Version(), version + 1);
  EXPECT_EQ(spline.GetPointCount(), oldCount + more.size() - 1);
  EXPECT_NEAR(spline.GetLength(), 2.0f * oldLength, oldLength * 2e-3f);
  // The total length has about doubled, so point 11 now sits near 0.46 where it was near 0.92. The
  // percent has to be asked for again to compare the same stretch.
  const double keptPercent = spline.PercentAtPoint(oldCount - 2);
  EXPECT_NEAR(spline.CalculateLength(0.0, keptPercent), keptLength, 1e-4f);
  for (int i = 0; i <= 50; ++i)
    ExpectPointNear(spline.EvaluatePosition(keptPercent * i / 50.0), keptPositions[static_cast<std::size_t>(i)], 1e-4f,
               "earlier part unchanged");
}

TEST(Spline, QueriesReflectTheLastRebuild) {
  Spline spline = MakeSpline({{0, 0, 0}, {0, 0, 10}});
  spline.SetPoint(1, ControlPoint::FromPosition({0, 0, 20}));
  spline.SetPoint(4, ControlPoint::FromPosition({0, 0, 30}));
  // The point list changes at once: setting index 4 on a list of two makes it five long. Length
  // and positions still come from the last build, which ended at z = 10.
  EXPECT_EQ(spline.GetPointCount(), 5u);
  EXPECT_FLOAT_EQ(spline.GetLength(), 10.0f);
  ExpectPointNear(spline.EvaluatePosition(1.0), {0, 0, 10}, 1e-5f, "old end");
  // Cutting back to two points drops indices 2 to 4 and keeps the moved point 1, so the rebuilt
  // line runs to z = 20.
  spline.SetPointCount(2);
  spline.Rebuild();
  EXPECT_NEAR(spline.GetLength(), 20.0f, 1e-4f);
  EXPECT_EQ(spline.GetPoint(7).position, glm::vec3(0.0f)) << "out of range reads a default point";
}

TEST(Spline, TravelMovesByDistanceAndClamps) {
  const Spline spline = MakeSpline(Helix(16, 1.0f, 4.0f, 1.0f));
  const float length = spline.GetLength();
  EXPECT_NEAR(spline.Travel(0.25, length * 0.5f), 0.75, 1e-6);
  EXPECT_NEAR(spline.Travel(0.75, -length * 0.5f), 0.25, 1e-6);
  EXPECT_DOUBLE_EQ(spline.Travel(0.9, length), 1.0);
  EXPECT_DOUBLE_EQ(spline.Travel(0.1, -length), 0.0);
}

struct DegenerateCase {
  const char* name;
  std::vector<glm::vec3> points;
  float length;
  glm::vec3 start;
  glm::vec3 end;
};

// A follower's lookup starts from where its last one ended: whatever that hint is (fresh,
// behind, ahead, past the table, a stale one from a longer path), the place is the same
// float as the plain lookup's, on a path of long and short segments with a doubled point.
TEST(Spline, HintedLookupGivesThePlainLookupsBits) {
  std::vector<glm::vec3> points = Helix(8, 2.0f, 4.0f, 2.0f);
  // Point 5 is now there twice, which puts a segment of no length inside the path.
  points.insert(points.begin() + 5, points[5]);
  points.push_back(points.back() + glm::vec3(0.0f, 0.0f, 40.0f));
  points.push_back(points.back() + glm::vec3(0.1f, 0.0f, 0.0f));
  const Spline spline = MakeSpline(points);
  const std::uint32_t hints[] = {0u, 7u, 100u, 250u, 100000u};
  // This hint is carried from one percent to the next, as a follower would carry it; the inner
  // loop starts each lookup afresh from a listed value.
  std::uint32_t rolling = 0;
  for (int i = 0; i <= 2000; ++i) {
    const double percent = static_cast<double>(i) / 2000.0;
    const glm::vec3 plain = spline.EvaluatePosition(percent);
    const glm::vec3 followed = spline.EvaluatePosition(percent, rolling);
    // Comparing bytes is stricter than comparing floats, since 0 and -0 differ here. The assert
    // stops at the first mismatch instead of repeating it over the 2001 percents.
    ASSERT_EQ(std::memcmp(&plain, &followed, sizeof plain), 0) << "rolling at " << percent;
    for (std::uint32_t start : hints) {
      std::uint32_t hint = start;
      const glm::vec3 hinted = spline.EvaluatePosition(percent, hint);
      ASSERT_EQ(std::memcmp(&plain, &hinted, sizeof plain), 0) << "from " << start << " at " << percent;
    }
  }
}

TEST(Spline, DegenerateInputsAreSafe) {
  const DegenerateCase cases[] = {
      {"no points", {}, 0.0f, {0, 0, 0}, {0, 0, 0}},
      {"one point", {{1, 2, 3}}, 0.0f, {1, 2, 3}, {1, 2, 3}},
      {"coincident points", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 0.0f, {1, 1, 1}, {1, 1, 1}},
      {"repeated points inside", {{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 10}}, 10.0f, {0, 0, 0},
       {0, 0, 10}},
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const float infF = std::numeric_limits<float>::infinity();
  const double percents[] = {nan, -inf, -1.0, 0.0, 0.3, 1.0, 2.0, inf};
  for (const auto& c : cases) {
    const Spline spline = MakeSpline(c.points);
    EXPECT_NEAR(spline.GetLength(), c.length, 1e-4f) << c.name;
    ExpectPointNear(spline.EvaluatePosition(nan), c.start, 1e-5f, c.name);
    ExpectPointNear(spline.EvaluatePosition(-1.0), c.start, 1e-5f, c.name);
    ExpectPointNear(spline.EvaluatePosition(5.0), c.end, 1e-5f, c.name);
    for (double p : percents) {
      const PathSample s = spline.Evaluate(p);
      // The sum is finite only if no coordinate is NaN or infinite, so one check covers all three.
      EXPECT_TRUE(std::isfinite(s.position.x + s.position.y + s.position.z)) << c.name << " at " << p;
      EXPECT_NEAR(glm::length(s.forward), 1.0f, 1e-5f) << c.name << " at " << p;
      EXPECT_NEAR(glm::length(s.up), 1.0f, 1e-5f) << c.name << " at " << p;
      EXPECT_NEAR(glm::dot(s.up, s.forward), 0.0f, 1e-5f) << c.name << " at " << p;
      EXPECT_GE(s.percent, 0.0);
      EXPECT_LE(s.percent, 1.0);
      EXPECT_TRUE(std::isfinite(spline.CalculateLength(p, 0.5))) << c.name;
      const double travelled = spline.Travel(p, infF);
      // A NaN result fails both comparisons, so an infinite travel has to end inside 0 to 1 even
      // from a NaN or infinite start.
      EXPECT_TRUE(travelled >= 0.0 && travelled <= 1.0) << c.name << " at " << p;
    }
    EXPECT_DOUBLE_EQ(spline.PercentAtDistance(std::numeric_limits<float>::quiet_NaN()), 0.0) << c.name;
    // An index past the end reads as the end of the path, but on a path without length that
    // percent is 0.
    EXPECT_DOUBLE_EQ(spline.PercentAtPoint(99), c.length > 0.0f ? 1.0 : 0.0) << c.name;
  }
  // Through repeated points the direction is still the way the path goes.
  const Spline repeated = MakeSpline(cases[3].points);
  ExpectPointNear(repeated.Evaluate(0.0).forward, {0, 0, 1}, 1e-5f, "forward at a doubled start");
  // Halfway along, this path is at z = 5, where its two equal points give no direction between
  // them.
  ExpectPointNear(repeated.Evaluate(0.5).forward, {0, 0, 1}, 1e-5f, "forward at a doubled middle");
}

}  // namespace
