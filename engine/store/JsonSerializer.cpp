#include "engine/store/JsonSerializer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine::json_detail {

namespace {

// Bjoern Hoehrmann's UTF-8 decoder, the table nlohmann's serialiser steps through: the
// text writer has to give up on a bad sequence at exactly the byte where dump() does.
constexpr std::uint8_t kUtf8Accept = 0;
constexpr std::uint8_t kUtf8Reject = 1;
constexpr std::array<std::uint8_t, 400> kUtf8Dfa = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 00..1F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 20..3F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40..5F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 60..7F
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,  // 80..9F
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  // A0..BF
    8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // C0..DF
    10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3,                                                  // E0..EF
    11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,                                                  // F0..FF
    0, 1, 2, 3, 5, 8, 7, 1, 1, 1, 4, 6, 1, 1, 1, 1,                                                   // s0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1,  // s1..s2
    1, 2, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1,  // s3..s4
    1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1,  // s5..s6
    1, 3, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // s7..s8
};

std::uint8_t DecodeUtf8(std::uint8_t& state, std::uint32_t& codepoint, std::uint8_t byte) {
  const std::uint8_t type = kUtf8Dfa[byte];
  codepoint = state != kUtf8Accept ? (byte & 0x3fu) | (codepoint << 6u) : (0xffu >> type) & byte;
  state = kUtf8Dfa[256u + state * 16u + type];
  return state;
}

// Bytes that stand for themselves inside a JSON string whatever came before them.
constexpr bool IsPlainAscii(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

thread_local std::size_t lastTextSize = 4096;

}  // namespace

void AppendString(std::string_view text, std::string& out) {
  out.push_back('"');
  std::uint32_t codepoint = 0;
  std::uint8_t state = kUtf8Accept;
  // Where the text stood after the last whole code point: a bad sequence is cut back to
  // here before its replacement goes in.
  std::size_t lastWhole = out.size();
  std::size_t pending = 0;  // bytes of the code point being read, already copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (state == kUtf8Accept && IsPlainAscii(static_cast<unsigned char>(text[i]))) {
      std::size_t end = i + 1;
      while (end < text.size() && IsPlainAscii(static_cast<unsigned char>(text[end]))) ++end;
      out.append(text.data() + i, end - i);
      i = end - 1;
      lastWhole = out.size();
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(text[i]);
    switch (DecodeUtf8(state, codepoint, byte)) {
      case kUtf8Accept:
        switch (codepoint) {
          case '\b': out.append("\\b"); break;
          case '\t': out.append("\\t"); break;
          case '\n': out.append("\\n"); break;
          case '\f': out.append("\\f"); break;
          case '\r': out.append("\\r"); break;
          case '"': out.append("\\\""); break;
          case '\\': out.append("\\\\"); break;
          default:
            if (codepoint <= 0x1f) {
              constexpr char kHex[] = "0123456789abcdef";
              const char escaped[] = {'\\', 'u', '0', '0', kHex[codepoint >> 4], kHex[codepoint & 0xf]};
              out.append(escaped, sizeof(escaped));
            } else {
              out.push_back(text[i]);
            }
        }
        lastWhole = out.size();
        pending = 0;
        break;
      case kUtf8Reject:
        // The byte that broke a sequence may start a good one: read it again.
        if (pending > 0) --i;
        out.resize(lastWhole);
        out.append(kReplacementCharacter);
        lastWhole = out.size();
        pending = 0;
        state = kUtf8Accept;
        break;
      default:
        out.push_back(text[i]);
        ++pending;
    }
  }
  if (state != kUtf8Accept) {
    // The text ended inside a code point.
    out.resize(lastWhole);
    out.append(kReplacementCharacter);
  }
  out.push_back('"');
}

char* WriteFloat(float value, char* out) {
  if (!std::isfinite(value)) {
    // JSON has no infinity or NaN and the game never stores one: a harmless zero rather
    // than text that no reader accepts.
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  // The shortest text that reads back to the same float, exactly and on every machine.
  char* end = std::to_chars(out, out + kFloatTextMax, value).ptr;
  // Whole numbers keep a ".0", so a float reads as one in the file.
  if (std::find_if(out, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
    *end++ = '.';
    *end++ = '0';
  }
  return end;
}

void AppendFloat(float value, std::string& out) {
  char text[kFloatTextMax];
  out.append(text, static_cast<std::size_t>(WriteFloat(value, text) - text));
}

void AppendVec3(const glm::vec3& value, std::string& out) {
  // One append for the whole point: the save is mostly points.
  char text[3 * kFloatTextMax + 16];
  char* end = text;
  const auto put = [&end](std::string_view piece) {
    std::memcpy(end, piece.data(), piece.size());
    end += piece.size();
  };
  put(R"({"x":)");
  end = WriteFloat(value.x, end);
  put(R"(,"y":)");
  end = WriteFloat(value.y, end);
  put(R"(,"z":)");
  end = WriteFloat(value.z, end);
  *end++ = '}';
  out.append(text, static_cast<std::size_t>(end - text));
}

void AppendInt32(std::int32_t value, std::string& out) {
  char text[16];
  const char* const end = std::to_chars(text, text + sizeof(text), value).ptr;
  out.append(text, static_cast<std::size_t>(end - text));
}

void AppendInt64(std::int64_t value, std::string& out) {
  char text[24];
  const char* const end = std::to_chars(text, text + sizeof(text), value).ptr;
  out.append(text, static_cast<std::size_t>(end - text));
}

std::size_t TextSizeHint() { return lastTextSize + lastTextSize / 8 + 64; }

void RememberTextSize(std::size_t size) { lastTextSize = size; }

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

namespace {

// The number as the parser holds it: one written as a float is quoted as one (3e9 as
// 3000000000.0), so the message names what the file had.
bool FailTooWide(std::string* error, const std::string& where, const nlohmann::json& in, int bits) {
  return Fail(error, where, "integer " + in.dump() + " does not fit in " + std::to_string(bits) + " bits");
}

// A whole number of 64 bits; one past them is refused as too wide for a reader of `bits`
// bits, so a narrower reader adds only its own range check.
bool ReadWholeNumber(const nlohmann::json& in, std::int64_t& out, int bits, std::string* error,
                     const std::string& where) {
  if (in.is_number_unsigned()) {
    const auto v = in.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return FailTooWide(error, where, in, bits);
    out = static_cast<std::int64_t>(v);
    return true;
  }
  if (in.is_number_integer()) {
    out = in.get<std::int64_t>();
    return true;
  }
  if (in.is_number_float()) {
    // Another writer may print a whole number as 5.0 or 1e2: take it when it is exact.
    // 2^63 itself is the first double past the range.
    const double v = in.get<double>();
    if (!std::isfinite(v) || v != std::trunc(v))
      return Fail(error, where, "expected an integer, found " + in.dump());
    if (v < -9223372036854775808.0 || v >= 9223372036854775808.0) return FailTooWide(error, where, in, bits);
    out = static_cast<std::int64_t>(v);
    return true;
  }
  return Fail(error, where, "expected an integer, found " + TypeNameOf(in));
}

}  // namespace

bool ReadInt32(const nlohmann::json& in, std::int32_t& out, std::string* error,
               const std::string& where) {
  std::int64_t wide = 0;
  if (!ReadWholeNumber(in, wide, 32, error, where)) return false;
  if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
    return FailTooWide(error, where, in, 32);
  out = static_cast<std::int32_t>(wide);
  return true;
}

bool ReadInt64(const nlohmann::json& in, std::int64_t& out, std::string* error,
               const std::string& where) {
  return ReadWholeNumber(in, out, 64, error, where);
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
  if (JsonNestingDepth(text, kJsonMaxDepth) > kJsonMaxDepth) {
    // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an
    // out-of-bounds copy (-Warray-bounds) once the headers come precompiled.
    std::string message = "nested deeper than ";
    message += std::to_string(kJsonMaxDepth);
    message += " levels";
    return Fail(error, std::string(), message);
  }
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
