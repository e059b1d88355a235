#pragma once
// A record lists its saved members once, in file order:
//   static constexpr auto kJsonFields = std::tuple{engine::JsonField{"Map", &BallModel::Map}, ...};
// The serialiser (JsonSerializer.h) walks that tuple to write and read the record.
#include <utility>

namespace engine {

template <class Record, class Member>
struct JsonField {
  const char* name;
  Member Record::*member;
};
template <class Record, class Member>
JsonField(const char*, Member Record::*) -> JsonField<Record, Member>;

}  // namespace engine
