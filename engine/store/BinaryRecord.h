#pragma once
// Records that list their members in `kJsonFields` (JsonField.h), in a binary form: every
// member in declaration order, numbers as the machine holds them (the form is made and
// read by the same build, as a build-time bake), a string or a list as its length and
// then its contents, a bool as one byte. Reading it back gives the very record that was
// written, without the text's lexing and number parsing (the browser's start reads the
// built-in scene this way).
//
// Reading is all-or-nothing and checked as the JSON reader checks: bytes cut short or
// left over, a bool that is not 0 or 1, an enum outside its limits or a float that is
// not finite fail the whole read, with the member's path in the reason, and the record
// is only replaced when all of it was good.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/store/JsonSerializer.h"

namespace engine {

namespace binary_detail {

template <class T>
void PutRaw(const T& value, std::vector<std::uint8_t>& out) {
  static_assert(std::is_trivially_copyable_v<T>);
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

template <class T>
void Put(const T& value, std::vector<std::uint8_t>& out);

template <class T>
void PutRecord(const T& record, std::vector<std::uint8_t>& out) {
  std::apply([&](const auto&... field) { (Put(record.*(field.member), out), ...); }, T::kJsonFields);
}

template <class T>
void Put(const T& value, std::vector<std::uint8_t>& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out.push_back(value ? 1 : 0);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::int32_t> ||
                       std::is_same_v<T, std::int64_t>) {
    PutRaw(value, out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    PutRaw(static_cast<std::uint32_t>(value.size()), out);
    out.insert(out.end(), value.begin(), value.end());
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) <= sizeof(std::int32_t), "enums are stored as int32");
    PutRaw(static_cast<std::int32_t>(value), out);
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    PutRaw(value.x, out), PutRaw(value.y, out), PutRaw(value.z, out);
  } else if constexpr (json_detail::IsVector<T>::value) {
    PutRaw(static_cast<std::uint32_t>(value.size()), out);
    for (const auto& element : value) Put(element, out);
  } else if constexpr (json_detail::IsSharedPtr<T>::value) {
    using Pointee = typename T::element_type;
    static_assert(json_detail::Record<Pointee>, "shared_ptr members must point at records");
    // As in the JSON form: a record that was never made is written as a fresh one.
    PutRecord(value ? *value : Pointee{}, out);
  } else if constexpr (json_detail::Record<T>) {
    PutRecord(value, out);
  } else {
    static_assert(sizeof(T) == 0, "type not supported by the binary record form");
  }
}

// Where a read is: the member path is only spelled out for the reason of a failure.
struct Path {
  const Path* parent = nullptr;
  const char* name = nullptr;  // a member, or null for an element of a list
  std::size_t index = 0;
  std::string Text() const {
    std::string up = parent != nullptr ? parent->Text() : std::string();
    if (name == nullptr) return up + "[" + std::to_string(index) + "]";
    return up.empty() ? std::string(name) : up + "." + name;
  }
};

class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::string* error) : bytes_(bytes), error_(error) {}

  bool Fail(const Path* at, const std::string& what) {
    if (error_ != nullptr) *error_ = (at != nullptr ? at->Text() + ": " : std::string()) + what;
    return false;
  }
  template <class T>
  bool Raw(T& value, const Path* at) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (bytes_.size() - at_ < sizeof(T)) return Fail(at, "cut short");
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Text(std::string& value, const Path* at) {
    std::uint32_t size = 0;
    if (!Raw(size, at)) return false;
    if (bytes_.size() - at_ < size) return Fail(at, "cut short");
    value.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return true;
  }
  std::size_t Left() const { return bytes_.size() - at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::string* error_;
  std::size_t at_ = 0;
};

template <class T>
bool Get(Reader& r, T& value, const Path* at);

template <class T>
bool GetRecord(Reader& r, T& record, const Path* at) {
  return std::apply(
      [&](const auto&... field) {
        return ([&] {
          const Path member{at, field.name};
          return Get(r, record.*(field.member), &member);
        }() && ...);
      },
      T::kJsonFields);
}

template <class T>
bool Get(Reader& r, T& value, const Path* at) {
  if constexpr (std::is_same_v<T, bool>) {
    std::uint8_t raw = 0;
    if (!r.Raw(raw, at)) return false;
    if (raw > 1) return r.Fail(at, "a bool of " + std::to_string(raw));
    value = raw != 0;
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    if (!r.Raw(value, at)) return false;
    if (!std::isfinite(value)) return r.Fail(at, "a float that is not finite");
    return true;
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    return r.Raw(value, at);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return r.Text(value, at);
  } else if constexpr (std::is_enum_v<T>) {
    std::int32_t raw = 0;
    if (!r.Raw(raw, at)) return false;
    if constexpr (json_detail::HasEnumLimits<T>) {
      const std::pair<int, int> limits = JsonEnumLimits(T{});
      if (raw < limits.first || raw > limits.second)
        return r.Fail(at, "value " + std::to_string(raw) + " outside " + std::to_string(limits.first) + ".." +
                              std::to_string(limits.second));
    }
    value = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    for (int i = 0; i < 3; ++i)
      if (!Get(r, value[i], at)) return false;
    return true;
  } else if constexpr (json_detail::IsVector<T>::value) {
    std::uint32_t count = 0;
    if (!r.Raw(count, at)) return false;
    // Every element takes at least a byte, so a count past the bytes left is cut short
    // (and never reserves more than the input could hold).
    if (count > r.Left()) return r.Fail(at, "cut short");
    T rebuilt;
    rebuilt.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      typename T::value_type element{};
      if constexpr (json_detail::IsSharedPtr<typename T::value_type>::value)
        element = std::make_shared<typename T::value_type::element_type>();
      const Path item{at, nullptr, i};
      if (!Get(r, element, &item)) return false;
      rebuilt.push_back(std::move(element));
    }
    value = std::move(rebuilt);
    return true;
  } else if constexpr (json_detail::IsSharedPtr<T>::value) {
    // Never write into the pointee: other owners still see the old record.
    auto fresh = std::make_shared<typename T::element_type>();
    if (!GetRecord(r, *fresh, at)) return false;
    value = std::move(fresh);
    return true;
  } else if constexpr (json_detail::Record<T>) {
    return GetRecord(r, value, at);
  } else {
    static_assert(sizeof(T) == 0, "type not supported by the binary record form");
  }
}

}  // namespace binary_detail

template <class T>
std::vector<std::uint8_t> ToBinary(const T& record) {
  std::vector<std::uint8_t> out;
  binary_detail::Put(record, out);
  return out;
}

// All-or-nothing: `record` is only changed when all of `bytes` made a whole record.
template <class T>
bool FromBinary(std::span<const std::uint8_t> bytes, T& record, std::string* error) {
  binary_detail::Reader r(bytes, error);
  T read{};
  if (!binary_detail::Get(r, read, nullptr)) return false;
  if (r.Left() != 0) return r.Fail(nullptr, std::to_string(r.Left()) + " bytes past the end");
  record = std::move(read);
  return true;
}

}  // namespace engine
