#pragma once
// The save document built as an nlohmann tree, the way saves were first written. The
// tests hold the direct text writer to it: both must denote the same document.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/store/JsonSerializer.h"

namespace engine::json_detail {

inline double ShortestFloatAsDouble(float value) {
  if (!std::isfinite(value)) return 0.0;  // written as 0.0, as the text writer does
  char buffer[64] = {};
  const auto written = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
  *written.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

template <class T>
void Write(const T& value, nlohmann::ordered_json& out);

template <class T>
void WriteRecord(const T& record, nlohmann::ordered_json& out) {
  out = nlohmann::ordered_json::object();
  std::apply(
      [&](const auto&... field) {
        ((Write(record.*(field.member), out[field.name])), ...);
      },
      T::kJsonFields);
}

template <class T>
void Write(const T& value, nlohmann::ordered_json& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out = value;
  } else if constexpr (std::is_same_v<T, float>) {
    out = ShortestFloatAsDouble(value);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    out = value;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    out = value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = value;
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) <= sizeof(std::int32_t), "enums are stored as int32");
    out = static_cast<std::int32_t>(value);
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    out = nlohmann::ordered_json::object();
    Write(value.x, out["x"]);
    Write(value.y, out["y"]);
    Write(value.z, out["z"]);
  } else if constexpr (IsVector<T>::value) {
    out = nlohmann::ordered_json::array();
    for (const auto& element : value) {
      nlohmann::ordered_json item;
      Write(element, item);
      out.push_back(std::move(item));
    }
  } else if constexpr (IsSharedPtr<T>::value) {
    using Pointee = typename T::element_type;
    static_assert(Record<Pointee>, "shared_ptr members must point at records");
    // A record that was never made is saved as a fresh one, so the file keeps its shape.
    if (value)
      WriteRecord(*value, out);
    else
      WriteRecord(Pointee{}, out);
  } else if constexpr (Record<T>) {
    WriteRecord(value, out);
  } else {
    static_assert(sizeof(T) == 0, "type not supported by the JSON field serialiser");
  }
}

}  // namespace engine::json_detail

namespace engine {

// The document as a tree of nlohmann values.
template <class T>
nlohmann::ordered_json ToJson(const T& value) {
  nlohmann::ordered_json out;
  json_detail::Write(value, out);
  return out;
}

}  // namespace engine
