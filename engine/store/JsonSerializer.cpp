#include "engine/store/JsonSerializer.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace engine::json_detail {

double ShortestFloatAsDouble(float value) {
  if (!std::isfinite(value)) {
    // JSON has no infinity or NaN; the game never stores one, so save a harmless zero
    // rather than text that no reader accepts.
    return 0.0;
  }
  char buffer[64] = {};
  const auto written = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
  *written.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

int JsonNestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) return deepest;
      }
    } else if (c == ']' || c == '}') {
      // Unbalanced closers are the parser's business; only depth matters here.
      if (depth > 0) --depth;
    }
  }
  return deepest;
}

std::string TypeNameOf(const nlohmann::json& value) {
  if (value.is_number_float()) return "a fractional number";
  if (value.is_number()) return "a number";
  if (value.is_boolean()) return "true/false";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  if (value.is_null()) return "null";
  return value.type_name();
}

bool Fail(std::string* error, const std::string& where, const std::string& what) {
  if (error) *error = (where.empty() ? std::string("top level") : where) + ": " + what;
  return false;
}

bool ReadInt32(const nlohmann::json& in, std::int32_t& out, std::string* error,
               const std::string& where) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (in.is_number_unsigned()) {
    const auto v = in.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(kMax))
      return Fail(error, where, "integer " + std::to_string(v) + " does not fit in 32 bits");
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (in.is_number_integer()) {
    const auto v = in.get<std::int64_t>();
    if (v < kMin || v > kMax)
      return Fail(error, where, "integer " + std::to_string(v) + " does not fit in 32 bits");
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (in.is_number_float()) {
    // Another writer may print a whole number as 5.0 or 1e2: take it when it is exact.
    const double v = in.get<double>();
    if (!std::isfinite(v) || v != std::trunc(v))
      return Fail(error, where, "expected an integer, found " + in.dump());
    if (v < static_cast<double>(kMin) || v > static_cast<double>(kMax))
      return Fail(error, where, "integer " + in.dump() + " does not fit in 32 bits");
    out = static_cast<std::int32_t>(v);
    return true;
  }
  return Fail(error, where, "expected an integer, found " + TypeNameOf(in));
}

bool ReadFloat(const nlohmann::json& in, float& out, std::string* error, const std::string& where) {
  if (!in.is_number()) return Fail(error, where, "expected a number, found " + TypeNameOf(in));
  const double v = in.get<double>();
  if (!std::isfinite(v)) return Fail(error, where, "number is not finite");
  constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
  // Half a unit in the last place above the largest float still rounds down to it.
  constexpr double kRoundsToFloatMax = kFloatMax + 0x1p103;
  double magnitude = std::fabs(v);
  if (magnitude >= kRoundsToFloatMax)
    return Fail(error, where, "number " + in.dump() + " is too large for a float");
  if (magnitude > kFloatMax) magnitude = kFloatMax;
  out = static_cast<float>(std::signbit(v) ? -magnitude : magnitude);
  return true;
}

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string* error) {
  if (JsonNestingDepth(text, kJsonMaxDepth) > kJsonMaxDepth)
    return Fail(error, std::string(),
                "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels");
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    return Fail(error, std::string(), e.what());
  } catch (const std::exception& e) {
    // Out of memory on a hostile file must not take the game down with it.
    return Fail(error, std::string(), e.what());
  }
  return true;
}

std::string DumpCompact(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine::json_detail
