#include "engine/render/EmbeddedFonts.h"

// The build passes the font files' paths; the assembler copies their bytes in (ELF
// targets: Linux and Android), which builds far quicker than a source file holding
// megabytes of numbers.
#if !defined(PINSPIRAL_FONT_REGULAR) || !defined(PINSPIRAL_FONT_BOLD)
#error "the build names the font files in PINSPIRAL_FONT_REGULAR and PINSPIRAL_FONT_BOLD"
#endif

#define PINSPIRAL_INCBIN(name, file) \
  asm(".section .rodata\n"           \
      ".balign 16\n"                 \
      ".globl " name "\n"            \
      name ":\n"                     \
      ".incbin \"" file "\"\n"       \
      ".globl " name "_end\n"        \
      name "_end:\n"                 \
      ".byte 0\n"                    \
      ".previous\n")

PINSPIRAL_INCBIN("pinspiral_font_regular", PINSPIRAL_FONT_REGULAR);
PINSPIRAL_INCBIN("pinspiral_font_bold", PINSPIRAL_FONT_BOLD);

extern "C" {
extern const std::uint8_t pinspiral_font_regular[];
extern const std::uint8_t pinspiral_font_regular_end[];
extern const std::uint8_t pinspiral_font_bold[];
extern const std::uint8_t pinspiral_font_bold_end[];
}

namespace engine {

std::span<const std::uint8_t> RegularFontFile() { return {pinspiral_font_regular, pinspiral_font_regular_end}; }
std::span<const std::uint8_t> BoldFontFile() { return {pinspiral_font_bold, pinspiral_font_bold_end}; }

}  // namespace engine
