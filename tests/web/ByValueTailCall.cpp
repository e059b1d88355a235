// A call in tail position that hands a constant struct over by value, as the scene loader
// hands the built-in scene's text (a string_view) to the parser. WebAssembly passes such
// a struct as a pointer to a copy in the caller's stack frame; clang 14 (Debian's
// emscripten) turns the call into a tail call even so, the caller's frame is given back
// first and the callee's own locals overwrite the copy. The build passes
// -fno-optimize-sibling-calls against it; this program, built at -Os where the call is
// not inlined, prints "ok" and exits 0 only when the copy arrives intact.
#include <cstdio>
#include <cstdint>
#include <string_view>

namespace {

constexpr char kText[] = "{\"the\": \"scene\"}";
constexpr std::string_view kView{kText, sizeof kText - 1};

// Uses some stack of its own, as any callee does.
[[gnu::noinline]] void Scribble() {
  volatile std::uint64_t scratch[8];
  for (int i = 0; i < 8; ++i) scratch[i] = ~std::uint64_t{0};
}

[[gnu::noinline]] bool Received(std::string_view text) {
  volatile std::uint64_t own[4];
  for (int i = 0; i < 4; ++i) own[i] = ~std::uint64_t{0};
  Scribble();
  return text == kView;
}

[[gnu::noinline]] bool Hand() { return Received(kView); }

}  // namespace

int main() {
  if (!Hand()) {
    std::printf("a struct passed by value in a tail call arrived overwritten\n");
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
