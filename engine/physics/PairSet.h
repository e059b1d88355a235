#pragma once
// A set of collider pair keys for the physics step's contact memory: open addressing in
// a power-of-two table that keeps its size, so a steady step neither allocates nor
// sorts. Clearing visits only the slots in use. Key 0 marks an empty slot (collider ids
// start at 1, so no pair has key 0).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::physics {

class PairSet {
 public:
  bool Contains(std::uint64_t key) const {
    if (slots_.empty()) return false;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }

  void Insert(std::uint64_t key) {
    // At most half full, so every probe ends soon on an empty slot.
    if (2 * (used_.size() + 1) > slots_.size()) Grow();
    std::size_t i = Home(key);
    for (; slots_[i] != 0; i = (i + 1) & mask_)
      if (slots_[i] == key) return;
    slots_[i] = key;
    used_.push_back(i);
  }

  void Clear() {
    for (const std::size_t i : used_) slots_[i] = 0;
    used_.clear();
  }

  std::size_t Size() const { return used_.size(); }

 private:
  std::size_t Home(std::uint64_t key) const {
    // Fibonacci hashing spreads the consecutive ids of a crowd over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }

  void Grow() {
    std::vector<std::uint64_t> keys;
    keys.reserve(used_.size());
    for (const std::size_t i : used_) keys.push_back(slots_[i]);
    const std::size_t size = slots_.empty() ? 64 : 2 * slots_.size();
    slots_.assign(size, 0);
    mask_ = size - 1;
    used_.clear();
    used_.reserve(size / 2);
    for (const std::uint64_t key : keys) Insert(key);
  }

  std::vector<std::uint64_t> slots_;
  std::vector<std::size_t> used_;
  std::size_t mask_ = 0;
};

}  // namespace engine::physics
