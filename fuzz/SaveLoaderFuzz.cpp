// Feeds arbitrary bytes to the save loader. Whatever it accepts must write back to a text
// that reads again and writes the very same bytes; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/PlayerData.h"
#include "engine/store/JsonSerializer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PlayerData player;
  std::string error;
  if (!engine::FromJsonText(text, player, &error)) return 0;

  const std::string written = engine::ToJsonText(player);
  PlayerData again;
  if (!engine::FromJsonText(written, again, &error)) {
    std::fprintf(stderr, "accepted save wrote text it refuses: %s\n%s\n", error.c_str(), written.c_str());
    std::abort();
  }
  const std::string rewritten = engine::ToJsonText(again);
  if (rewritten != written) {
    std::fprintf(stderr, "save did not round-trip:\n%s\n%s\n", written.c_str(), rewritten.c_str());
    std::abort();
  }
  return 0;
}
