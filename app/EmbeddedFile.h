// A file assembled into the module at build time as a read-only byte array NAME, ending
// at NAME_end (one byte past the file, where a 0 byte stands). PATH is a string literal,
// the file's path as the build passes it; NAME a plain C name.
#pragma once

#define PINSPIRAL_EMBED_FILE(NAME, PATH)                                 \
  asm(".section .rodata." #NAME ",\"\",@\n"                              \
      ".globl " #NAME "\n"                                               \
      ".type " #NAME ",@object\n"                                        \
      ".p2align 4\n" #NAME ":\n"                                         \
      ".incbin \"" PATH "\"\n"                                           \
      ".globl " #NAME "_end\n"                                           \
      ".type " #NAME "_end,@object\n" #NAME "_end:\n"                    \
      ".byte 0\n"                                                        \
      ".size " #NAME ", " #NAME "_end - " #NAME "\n"                     \
      ".size " #NAME "_end, 1\n");                                       \
  extern "C" {                                                           \
  extern const std::uint8_t NAME[];                                      \
  extern const std::uint8_t NAME##_end[];                                \
  }
