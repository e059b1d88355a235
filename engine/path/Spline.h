#pragma once
// A smooth curve through an ordered list of control points in world space.
// Edits to the points take effect at the next Rebuild(); every query answers from
// the table that Rebuild() made, so a half-edited point list never moves a ball.
// Percent is the fraction of arc length: Evaluate(0.5) is half-way by distance.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct ControlPoint {
  glm::vec3 position{0.0f};
  glm::vec3 tangent{0.0f};
  glm::vec3 tangent2{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float size = 1.0f;
  glm::vec4 color{1.0f};

  // Both tangents sit on the point, normal up, size 1, white: the point the game
  // writes whenever it places a position into a path.
  static ControlPoint FromPosition(glm::vec3 p);
};

struct PathSample {
  glm::vec3 position{0.0f};
  // Unit tangent in the direction of increasing percent.
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  // The interpolated normal made perpendicular to forward.
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  // normalize(cross(up, forward)): with the engine's +z forward, +y up, +x right this
  // is the Right() of an object posed with Forward() = forward and Up() = up.
  glm::vec3 right{1.0f, 0.0f, 0.0f};
  float size = 1.0f;
  glm::vec4 color{1.0f};
  double percent = 0.0;
};

class Spline {
 public:
  // Spans per segment of the arc-length table: with quadrature inside each span and a
  // Newton step on lookup, positions by distance are right to micrometres on segments
  // a few world units long, and the table stays small for paths of a few hundred points.
  static constexpr int kSamplesPerSegment = 24;

  std::size_t GetPointCount() const { return points_.size(); }
  // Out-of-range indices give a default point rather than failing.
  ControlPoint GetPoint(std::size_t index) const;
  const std::vector<ControlPoint>& GetPoints() const { return points_; }
  // Grows the list with default points when index is past the end.
  void SetPoint(std::size_t index, const ControlPoint& point);
  void SetPoints(std::vector<ControlPoint> points);
  void SetPointCount(std::size_t count);

  // Recomputes the sampled curve and its arc-length table from the current points.
  void Rebuild();
  // Increments on every Rebuild(), so followers can notice a new shape cheaply.
  std::uint64_t Version() const { return version_; }

  PathSample Evaluate(double percent) const;
  glm::vec3 EvaluatePosition(double percent) const;
  // The same place, for a caller that asks again and again a little further along each
  // time (a follower): hint keeps where the last lookup ended and the next one starts
  // there. Any hint gives the same answer, a stale one only costs a longer search.
  glm::vec3 EvaluatePosition(double percent, std::uint32_t& hint) const;
  // Arc length between two percents, whichever order they come in.
  float CalculateLength(double from = 0.0, double to = 1.0) const;
  // Percent reached after moving distance along the curve (negative moves back), clamped.
  double Travel(double fromPercent, float distance) const;
  double PercentAtDistance(float distance) const;
  // Percent at which the curve passes control point index of the last build.
  double PercentAtPoint(std::size_t index) const;
  float GetLength() const { return static_cast<float>(length_); }

 private:
  // The four points that shape one segment: the previous distinct point, the segment's
  // ends and the next distinct point. Skipping repeats keeps a doubled point (where
  // the road meets the tube, say) from throwing the curve back and forth.
  struct Segment {
    std::uint32_t before = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t after = 0;
    bool stationary = false;
  };

  // Catmull-Rom at curve parameter u (segment index + fraction along it).
  glm::vec3 PositionAt(double u) const;
  // d position / du; zero on a stationary segment.
  glm::vec3 DerivativeAt(double u) const;
  // The segment at curve parameter u, clamped to the spline, and the fraction along it.
  std::size_t SegmentIndexAt(double u, float& fraction) const;
  const Segment& SegmentAt(double u, float& fraction) const;
  // Arc length between two parameters inside one sample span.
  double ArcLength(double from, double to) const;
  // Curve parameter at an arc-length distance: the table's span that holds it, found
  // from hint when given (and left in it), then a cubic within the span.
  // Inlined into its callers (all in Spline.cpp): a follower asks every frame.
  [[gnu::always_inline]] inline double ParameterAtDistance(double distance, std::uint32_t* hint = nullptr) const;
  // The sample k of the table with distance(k) <= distance < distance(k + 1), from the
  // slice of the length that distance falls in; 0 < distance < length.
  std::size_t SpanFromSlices(double distance) const;
  double DistanceAtPercent(double percent) const;
  static double ClampPercent(double percent);

  // One sample of the arc-length table, at parameter k / kSamplesPerSegment: the two
  // values a lookup reads side by side.
  struct TableEntry {
    // Arc length from the start.
    double distance = 0.0;
    // |d position / d parameter|.
    double speed = 0.0;
    // The sample's curve parameter, k / kSamplesPerSegment (a division a lookup need not
    // make again).
    double parameter = 0.0;
  };
  // The four positions that shape a segment (before, start, end, after), together: a
  // lookup by distance reads them without the rest of the control points.
  struct SegmentPositions {
    glm::vec3 p[4];
  };

  std::vector<ControlPoint> points_;
  // Snapshot of points_ taken by Rebuild(); every query reads this one.
  std::vector<ControlPoint> built_;
  std::vector<TableEntry> table_;
  std::vector<Segment> segments_;
  // Parallel to segments_.
  std::vector<SegmentPositions> segmentPositions_;
  // Slices of the length per span of the table, and for each slice the last sample at or
  // before its start: where a lookup by distance begins.
  static constexpr std::size_t kBucketsPerSpan = 2;
  std::vector<std::uint32_t> buckets_;
  // Scratch of Rebuild(): where each point's run of repeats begins and ends.
  std::vector<std::size_t> runFirst_;
  std::vector<std::size_t> runLast_;
  double length_ = 0.0;
  std::uint64_t version_ = 0;
};

}  // namespace engine
