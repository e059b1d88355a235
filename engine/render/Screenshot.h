#pragma once
// PNG files of rendered frames, for screenshots and the window tests.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// rgba holds rows from the top, four bytes a pixel. False, with the reason, on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

}  // namespace engine
