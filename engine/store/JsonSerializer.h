#pragma once
// Writes and reads records that list their saved members in `kJsonFields` (JsonField.h).
//
// Writing: one JSON object per record, members in declaration order, compact text.
// Floats are written in the shortest form that reads back to the same 32-bit value.
// ToJsonText appends straight into one string, since it runs on the game thread at each
// save. Strings are escaped as nlohmann's dump() escapes them; invalid UTF-8 never throws:
// each bad sequence becomes U+FFFD.
//
// Reading: a member present in the text overwrites its field, anything else stays as it
// was, unknown members are ignored. A present member of the wrong type, an int that is not
// an int32, an enum outside its limits or a float that is not finite fails the whole read:
// the text is read into a copy and the record is only replaced when all of it was good.
// Records reached through shared_ptr are never changed in place (they may be shared with
// live game objects): reading builds fresh ones.
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/store/JsonField.h"

namespace engine {

// Texts nested deeper than this are refused before they reach the parser, so a file of a
// million '[' cannot exhaust the stack of anything that walks the parsed tree.
inline constexpr int kJsonMaxDepth = 64;

namespace json_detail {

template <class T>
concept Record = requires { T::kJsonFields; };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class E>
concept HasEnumLimits = std::is_enum_v<E> && requires(E e) {
  { JsonEnumLimits(e) } -> std::convertible_to<std::pair<int, int>>;
};

// Deepest bracket nesting of `text`, brackets inside strings not counted. Stops counting
// (returns early) once `limit` is exceeded.
int JsonNestingDepth(std::string_view text, int limit);

std::string TypeNameOf(const nlohmann::json& value);

bool Fail(std::string* error, const std::string& where, const std::string& what);

bool ReadInt32(const nlohmann::json& in, std::int32_t& out, std::string* error,
               const std::string& where);
// Whole numbers of 64 bits (running totals); an exact whole float such as 5.0 is taken.
bool ReadInt64(const nlohmann::json& in, std::int64_t& out, std::string* error,
               const std::string& where);
bool ReadFloat(const nlohmann::json& in, float& out, std::string* error, const std::string& where);

// Appends `text` as a JSON string, quotes included, escaped the way nlohmann's dump()
// escapes it with UTF-8 passed through and bad bytes replaced.
void AppendString(std::string_view text, std::string& out);

// Room WriteFloat needs: the longest shortest float text is "-1.17549435e-38" plus ".0".
inline constexpr int kFloatTextMax = 32;

// Writes the shortest text that reads back to `value` ("0.1", "4.0", "1e-45"); `out`
// must have kFloatTextMax chars of room. A tree dump of the same float may carry more
// digits (Grisu2 is not always shortest) but denotes the same number.
char* WriteFloat(float value, char* out);
void AppendFloat(float value, std::string& out);
void AppendVec3(const glm::vec3& value, std::string& out);

void AppendInt32(std::int32_t value, std::string& out);
void AppendInt64(std::int64_t value, std::string& out);

// What to reserve for the next text: the last one's size on this thread, plus room to grow.
std::size_t TextSizeHint();
void RememberTextSize(std::size_t size);

template <class T>
bool Read(const nlohmann::json& in, T& value, std::string* error, const std::string& where);

template <class T, std::size_t... I>
constexpr bool NamesAreUnique(std::index_sequence<I...>) {
  constexpr const char* names[] = {std::get<I>(T::kJsonFields).name..., nullptr};
  for (std::size_t a = 0; a < sizeof...(I); ++a)
    for (std::size_t b = a + 1; b < sizeof...(I); ++b)
      if (std::string_view(names[a]) == std::string_view(names[b])) return false;
  return true;
}

template <class T>
void Append(const T& value, std::string& out);

template <class T>
void AppendRecord(const T& record, std::string& out) {
  // Two members under one name would leave one of them out of every save.
  static_assert(NamesAreUnique<T>(
                    std::make_index_sequence<std::tuple_size_v<decltype(T::kJsonFields)>>()),
                "two members of a record share a JSON name");
  out.push_back('{');
  std::apply(
      [&](const auto&... field) {
        [[maybe_unused]] bool first = true;
        ((first ? void(first = false) : out.push_back(','), AppendString(field.name, out),
          out.push_back(':'), Append(record.*(field.member), out)),
         ...);
      },
      T::kJsonFields);
  out.push_back('}');
}

template <class T>
void Append(const T& value, std::string& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out.append(value ? "true" : "false");
  } else if constexpr (std::is_same_v<T, float>) {
    AppendFloat(value, out);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    AppendInt32(value, out);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    AppendInt64(value, out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    AppendString(value, out);
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) <= sizeof(std::int32_t), "enums are stored as int32");
    AppendInt32(static_cast<std::int32_t>(value), out);
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    AppendVec3(value, out);
  } else if constexpr (IsVector<T>::value) {
    out.push_back('[');
    bool first = true;
    for (const auto& element : value) {
      if (!first) out.push_back(',');
      first = false;
      Append(element, out);
    }
    out.push_back(']');
  } else if constexpr (IsSharedPtr<T>::value) {
    using Pointee = typename T::element_type;
    static_assert(Record<Pointee>, "shared_ptr members must point at records");
    // A record that was never made is saved as a fresh one, so the file keeps its shape.
    if (value)
      AppendRecord(*value, out);
    else
      AppendRecord(Pointee{}, out);
  } else if constexpr (Record<T>) {
    AppendRecord(value, out);
  } else {
    static_assert(sizeof(T) == 0, "type not supported by the JSON field serialiser");
  }
}

inline std::string Member(const std::string& where, const char* name) {
  return where.empty() ? std::string(name) : where + "." + name;
}

template <class T>
bool ReadRecord(const nlohmann::json& in, T& record, std::string* error, const std::string& where) {
  if (!in.is_object())
    return Fail(error, where, "expected an object, found " + TypeNameOf(in));
  return std::apply(
      [&](const auto&... field) {
        // Short-circuits at the first bad member; the caller throws the copy away.
        return ([&] {
          const auto found = in.find(field.name);
          if (found == in.end()) return true;
          return Read(*found, record.*(field.member), error, Member(where, field.name));
        }() && ...);
      },
      T::kJsonFields);
}

template <class T>
bool Read(const nlohmann::json& in, T& value, std::string* error, const std::string& where) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) return Fail(error, where, "expected true or false, found " + TypeNameOf(in));
    value = in.get<bool>();
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    return ReadFloat(in, value, error, where);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return ReadInt32(in, value, error, where);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return ReadInt64(in, value, error, where);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) return Fail(error, where, "expected a string, found " + TypeNameOf(in));
    value = in.get_ref<const std::string&>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::int32_t raw = 0;
    if (!ReadInt32(in, raw, error, where)) return false;
    if constexpr (HasEnumLimits<T>) {
      const std::pair<int, int> limits = JsonEnumLimits(T{});
      if (raw < limits.first || raw > limits.second)
        return Fail(error, where,
                    "value " + std::to_string(raw) + " outside " + std::to_string(limits.first) +
                        ".." + std::to_string(limits.second));
    }
    value = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    if (!in.is_object()) return Fail(error, where, "expected an object, found " + TypeNameOf(in));
    const char* const names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      const auto found = in.find(names[i]);
      if (found != in.end() && !ReadFloat(*found, value[i], error, Member(where, names[i])))
        return false;
    }
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!in.is_array()) return Fail(error, where, "expected an array, found " + TypeNameOf(in));
    T rebuilt;
    rebuilt.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      typename T::value_type element{};
      if constexpr (IsSharedPtr<typename T::value_type>::value)
        element = std::make_shared<typename T::value_type::element_type>();
      if (!Read(in[i], element, error, where + "[" + std::to_string(i) + "]")) return false;
      rebuilt.push_back(std::move(element));
    }
    value = std::move(rebuilt);
    return true;
  } else if constexpr (IsSharedPtr<T>::value) {
    using Pointee = typename T::element_type;
    // Never write into the pointee: other owners still see the old record.
    auto fresh = value ? std::make_shared<Pointee>(*value) : std::make_shared<Pointee>();
    if (!ReadRecord(in, *fresh, error, where)) return false;
    value = std::move(fresh);
    return true;
  } else if constexpr (Record<T>) {
    return ReadRecord(in, value, error, where);
  } else {
    static_assert(sizeof(T) == 0, "type not supported by the JSON field serialiser");
  }
}

// Parses `text` into `out` without letting an exception escape; refuses deep nesting.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string* error);

// Compact text of a written value; invalid UTF-8 in strings is replaced, never thrown.
std::string DumpCompact(const nlohmann::ordered_json& value);

}  // namespace json_detail

template <class T>
std::string ToJsonText(const T& value) {
  std::string out;
  out.reserve(json_detail::TextSizeHint());
  json_detail::Append(value, out);
  json_detail::RememberTextSize(out.size());
  return out;
}

// All-or-nothing: `value` is only changed when the whole of `json` was good.
template <class T>
bool FromJson(const nlohmann::json& json, T& value, std::string* error) {
  T copy = value;
  if (!json_detail::Read(json, copy, error, std::string())) return false;
  value = std::move(copy);
  return true;
}

template <class T>
bool FromJsonText(std::string_view text, T& value, std::string* error) {
  nlohmann::json parsed;
  if (!json_detail::ParseJsonText(text, parsed, error)) return false;
  return FromJson(parsed, value, error);
}

}  // namespace engine
