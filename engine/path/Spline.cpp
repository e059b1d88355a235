#include "engine/path/Spline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtx/spline.hpp>

namespace engine {
namespace {

constexpr float kTinySquared = 1e-12f;

// Makes candidate perpendicular to forward; false when they are (nearly) parallel.
bool Orthogonalise(glm::vec3 candidate, glm::vec3 forward, glm::vec3& out) {
  const glm::vec3 v = candidate - forward * glm::dot(candidate, forward);
  const float lengthSquared = glm::dot(v, v);
  // Compared with the candidate's own length so a short normal is not mistaken for parallel.
  if (lengthSquared <= 1e-8f * std::max(glm::dot(candidate, candidate), kTinySquared)) return false;
  out = v / std::sqrt(lengthSquared);
  return true;
}

bool SamePosition(glm::vec3 a, glm::vec3 b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < kTinySquared;
}

}  // namespace

ControlPoint ControlPoint::FromPosition(glm::vec3 p) {
  ControlPoint point;
  point.position = p;
  point.tangent = p;
  point.tangent2 = p;
  return point;
}

ControlPoint Spline::GetPoint(std::size_t index) const {
  return index < points_.size() ? points_[index] : ControlPoint{};
}

void Spline::SetPoint(std::size_t index, const ControlPoint& point) {
  if (index >= points_.size()) points_.resize(index + 1);
  points_[index] = point;
}

void Spline::SetPoints(std::vector<ControlPoint> points) { points_ = std::move(points); }

void Spline::SetPointCount(std::size_t count) { points_.resize(count); }

void Spline::Rebuild() {
  built_ = points_;
  table_.clear();
  buckets_.clear();
  segments_.clear();
  segmentPositions_.clear();
  length_ = 0.0;
  ++version_;
  if (built_.size() < 2) return;

  const std::size_t count = built_.size();
  // For each point, the first and the last of the run of neighbours that repeat it. A
  // point equal to the one before has that one's run start, and one equal to the one
  // after has that one's run end, so a long run of repeats is walked once, not once per
  // point.
  runFirst_.resize(count);
  runLast_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && built_[i].position == built_[i - 1].position &&
        SamePosition(built_[i].position, built_[i - 1].position)) {
      runFirst_[i] = runFirst_[i - 1];
      continue;
    }
    std::size_t first = i;
    while (first > 0 && SamePosition(built_[first - 1].position, built_[i].position)) --first;
    runFirst_[i] = first;
  }
  for (std::size_t i = count; i-- > 0;) {
    if (i + 1 < count && built_[i].position == built_[i + 1].position &&
        SamePosition(built_[i].position, built_[i + 1].position)) {
      runLast_[i] = runLast_[i + 1];
      continue;
    }
    std::size_t last = i;
    while (last + 1 < count && SamePosition(built_[last + 1].position, built_[i].position)) ++last;
    runLast_[i] = last;
  }
  segments_.resize(count - 1);
  segmentPositions_.resize(count - 1);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    Segment& segment = segments_[i];
    segment.start = static_cast<std::uint32_t>(i);
    segment.end = static_cast<std::uint32_t>(i + 1);
    segment.stationary = SamePosition(built_[i].position, built_[i + 1].position);
    // The end segments repeat their end point, so the curve starts and stops on the
    // first and last control points.
    const std::size_t before = runFirst_[i];
    segment.before = static_cast<std::uint32_t>(before > 0 ? before - 1 : i);
    const std::size_t after = runLast_[i + 1];
    segment.after = static_cast<std::uint32_t>(after + 1 < count ? after + 1 : i + 1);
    segmentPositions_[i] = SegmentPositions{{built_[segment.before].position, built_[segment.start].position,
                                             built_[segment.end].position, built_[segment.after].position}};
  }

  const std::size_t samples = segments_.size() * kSamplesPerSegment + 1;
  table_.resize(samples);
  table_[0].distance = 0.0;
  for (std::size_t k = 0; k < samples; ++k) {
    const double u = static_cast<double>(k) / kSamplesPerSegment;
    if (k > 0) {
      length_ += ArcLength(u - 1.0 / kSamplesPerSegment, u);
      table_[k].distance = length_;
    }
    table_[k].speed = static_cast<double>(glm::length(DerivativeAt(u)));
    table_[k].parameter = u;
  }
  // Where the lookups by distance start: for each of equal slices of the length, the last
  // sample at or before the slice's start. Samples are even in the parameter, not in
  // distance, and on a road of long and short segments a guess from the fraction alone
  // lands far off.
  buckets_.clear();
  const std::size_t last = samples - 1;
  if (length_ > 0.0 && last > 0) {
    const std::size_t slices = last * kBucketsPerSpan;
    buckets_.resize(slices);
    std::size_t k = 0;
    for (std::size_t b = 0; b < slices; ++b) {
      const double at = static_cast<double>(b) / static_cast<double>(slices) * length_;
      while (k + 1 < last && table_[k + 1].distance <= at) ++k;
      buckets_[b] = static_cast<std::uint32_t>(k);
    }
  }
}

std::size_t Spline::SegmentIndexAt(double u, float& fraction) const {
  const std::size_t index = std::min(static_cast<std::size_t>(std::max(u, 0.0)), segments_.size() - 1);
  fraction = static_cast<float>(std::clamp(u - static_cast<double>(index), 0.0, 1.0));
  return index;
}

const Spline::Segment& Spline::SegmentAt(double u, float& fraction) const {
  return segments_[SegmentIndexAt(u, fraction)];
}

glm::vec3 Spline::PositionAt(double u) const {
  // The index, not the segment: the positions beside it are read by it.
  float s = 0.0f;
  const std::size_t index = SegmentIndexAt(u, s);
  const glm::vec3* p = segmentPositions_[index].p;
  if (segments_[index].stationary) return p[1];
  return glm::catmullRom(p[0], p[1], p[2], p[3], s);
}

glm::vec3 Spline::DerivativeAt(double u) const {
  float s = 0.0f;
  const Segment& segment = SegmentAt(u, s);
  if (segment.stationary) return glm::vec3(0.0f);
  // Derivatives of glm::catmullRom's basis functions.
  const float s2 = s * s;
  const float f1 = -3.0f * s2 + 4.0f * s - 1.0f;
  const float f2 = 9.0f * s2 - 10.0f * s;
  const float f3 = -9.0f * s2 + 8.0f * s + 1.0f;
  const float f4 = 3.0f * s2 - 2.0f * s;
  return (f1 * built_[segment.before].position + f2 * built_[segment.start].position +
          f3 * built_[segment.end].position + f4 * built_[segment.after].position) *
         0.5f;
}

double Spline::ArcLength(double from, double to) const {
  // Three-point Gauss-Legendre on the speed: within a micrometre over one sample span,
  // where a sum of chords would fall short by millimetres on a long path.
  constexpr double kNode = 0.7745966692414834;
  constexpr double kOuter = 5.0 / 9.0;
  constexpr double kInner = 8.0 / 9.0;
  const double middle = 0.5 * (from + to);
  const double half = 0.5 * (to - from);
  const auto speed = [this](double u) { return static_cast<double>(glm::length(DerivativeAt(u))); };
  return half * (kOuter * speed(middle - half * kNode) + kInner * speed(middle) + kOuter * speed(middle + half * kNode));
}

double Spline::ClampPercent(double percent) {
  if (!(percent >= 0.0)) return 0.0;  // also catches NaN
  return percent > 1.0 ? 1.0 : percent;
}

double Spline::DistanceAtPercent(double percent) const { return ClampPercent(percent) * length_; }

std::size_t Spline::SpanFromSlices(double distance) const {
  // The sample k with distance(k) <= distance < distance(k + 1): one k answers that (the
  // table never decreases; zero-length spans, repeated points, are skipped by the
  // comparisons), whatever the search. It starts from the slice of the length that
  // distance falls in and walks the few entries to it.
  const std::size_t last = table_.size() - 1;
  const std::size_t count = buckets_.size();
  std::size_t k =
      buckets_[std::min(static_cast<std::size_t>(distance / length_ * static_cast<double>(count)), count - 1)];
  while (k > 0 && table_[k].distance > distance) --k;
  while (k + 1 < last && table_[k + 1].distance <= distance) ++k;
  return k;
}

inline double Spline::ParameterAtDistance(double distance, std::uint32_t* hint) const {
  const std::size_t segments = segments_.size();
  if (!(distance > 0.0) || length_ <= 0.0) return 0.0;
  if (distance >= length_) return static_cast<double>(segments);
  const std::size_t last = table_.size() - 1;
  std::size_t k = 0;
  // A follower moves a span or a few a frame (more under the speed-ups): the spans from
  // its last one on hold the distance, and anything else (a lap begun, a jump back, a
  // long way on) takes the slices. Either way k is the one sample that answers, the
  // last whose distance is not past the one asked, so the result is the same.
  constexpr std::size_t kHintWalk = 8;
  const std::size_t from = hint != nullptr ? *hint : last;
  bool found = false;
  if (from < last && table_[from].distance <= distance) {
    k = from;
    const std::size_t stop = std::min(last, from + 1 + kHintWalk);
    while (k + 1 < stop && table_[k + 1].distance <= distance) ++k;
    found = k + 1 >= last || distance < table_[k + 1].distance;
  }
  if (!found) k = SpanFromSlices(distance);
  if (hint != nullptr) *hint = static_cast<std::uint32_t>(k);
  const TableEntry& start = table_[k];
  const TableEntry& end = table_[k + 1];
  const double span = end.distance - start.distance;
  if (span <= 0.0) return start.parameter;
  const double wanted = distance - start.distance;
  const double lower = start.parameter;
  const double upper = end.parameter;
  const double t = wanted / span;
  const double startSpeed = start.speed;
  const double endSpeed = end.speed;
  // Where the curve nearly stops (a cusp) its inverse has no useful slope: stay linear.
  if (startSpeed < 1e-6 || endSpeed < 1e-6) return lower + (upper - lower) * t;
  // Parameter by distance as a cubic Hermite between the span's ends, whose slopes
  // d u / d distance are 1 / speed there: right to micrometres without evaluating the
  // curve again, which is what every ball on the road asks every frame.
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
  const double h10 = t3 - 2.0 * t2 + t;
  const double h01 = -2.0 * t3 + 3.0 * t2;
  const double h11 = t3 - t2;
  const double u = h00 * lower + h10 * span / startSpeed + h01 * upper + h11 * span / endSpeed;
  return std::clamp(u, lower, upper);
}

PathSample Spline::Evaluate(double percent) const {
  PathSample sample;
  sample.percent = ClampPercent(percent);
  if (built_.empty()) return sample;

  glm::vec3 normal = built_[0].normal;
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  if (built_.size() == 1) {
    sample.position = built_[0].position;
    sample.size = built_[0].size;
    sample.color = built_[0].color;
  } else {
    const double u = ParameterAtDistance(DistanceAtPercent(sample.percent));
    float s = 0.0f;
    const Segment& segment = SegmentAt(u, s);
    const ControlPoint& a = built_[segment.start];
    const ControlPoint& b = built_[segment.end];
    glm::vec3 direction(0.0f);
    if (segment.stationary) {
      sample.position = a.position;
    } else {
      // Position and slope from the one segment lookup (the same sums as PositionAt
      // and DerivativeAt).
      const glm::vec3& p0 = built_[segment.before].position;
      const glm::vec3& p3 = built_[segment.after].position;
      sample.position = glm::catmullRom(p0, a.position, b.position, p3, s);
      const float s2 = s * s;
      direction = ((-3.0f * s2 + 4.0f * s - 1.0f) * p0 + (9.0f * s2 - 10.0f * s) * a.position +
                   (-9.0f * s2 + 8.0f * s + 1.0f) * b.position + (3.0f * s2 - 2.0f * s) * p3) *
                  0.5f;
    }
    normal = glm::mix(a.normal, b.normal, s);
    sample.size = a.size + (b.size - a.size) * s;
    sample.color = glm::mix(a.color, b.color, s);

    // On a repeated point the curve stands still; its neighbours still say which way
    // the path goes.
    if (glm::dot(direction, direction) < kTinySquared) {
      direction = built_[segment.after].position - built_[segment.before].position;
    }
    if (glm::dot(direction, direction) < kTinySquared) {
      direction = built_.back().position - built_.front().position;
    }
    if (glm::dot(direction, direction) >= kTinySquared) forward = glm::normalize(direction);
  }

  sample.forward = forward;
  // A path running along its normal (a vertical drop) has no preferred up: fall back
  // to world up, and to world forward when the path itself is vertical.
  if (!Orthogonalise(normal, forward, sample.up) &&
      !Orthogonalise(glm::vec3(0.0f, 1.0f, 0.0f), forward, sample.up)) {
    Orthogonalise(glm::vec3(0.0f, 0.0f, 1.0f), forward, sample.up);
  }
  sample.right = glm::normalize(glm::cross(sample.up, sample.forward));
  return sample;
}

glm::vec3 Spline::EvaluatePosition(double percent) const {
  if (built_.empty()) return glm::vec3(0.0f);
  if (built_.size() == 1) return built_[0].position;
  return PositionAt(ParameterAtDistance(DistanceAtPercent(percent)));
}

glm::vec3 Spline::EvaluatePosition(double percent, std::uint32_t& hint) const {
  if (built_.empty()) return glm::vec3(0.0f);
  if (built_.size() == 1) return built_[0].position;
  return PositionAt(ParameterAtDistance(DistanceAtPercent(percent), &hint));
}

float Spline::CalculateLength(double from, double to) const {
  return static_cast<float>(std::abs(DistanceAtPercent(to) - DistanceAtPercent(from)));
}

double Spline::Travel(double fromPercent, float distance) const {
  if (length_ <= 0.0) return ClampPercent(fromPercent);
  const double step = std::isnan(distance) ? 0.0 : static_cast<double>(distance);
  return ClampPercent((DistanceAtPercent(fromPercent) + step) / length_);
}

double Spline::PercentAtDistance(float distance) const {
  if (length_ <= 0.0) return 0.0;
  return ClampPercent(static_cast<double>(distance) / length_);
}

double Spline::PercentAtPoint(std::size_t index) const {
  if (length_ <= 0.0 || built_.size() < 2) return 0.0;
  const std::size_t point = std::min(index, built_.size() - 1);
  return table_[point * kSamplesPerSegment].distance / length_;
}

}  // namespace engine
