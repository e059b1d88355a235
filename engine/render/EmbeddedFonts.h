#pragma once
// The two faces the labels use, built into the binary: DejaVu Sans and DejaVu Sans Bold.
#include <cstdint>
#include <span>

namespace engine {

std::span<const std::uint8_t> RegularFontFile();
std::span<const std::uint8_t> BoldFontFile();

}  // namespace engine
