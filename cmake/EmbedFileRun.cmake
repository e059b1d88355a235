# Script half of embed_file: writes the header. Hex bytes avoid any quoting problem.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#pragma once\n#include <string_view>\n"
     "inline constexpr char ${SYMBOL}Bytes[] = {${bytes} 0};\n"
     "inline constexpr std::string_view ${SYMBOL}{${SYMBOL}Bytes, ${size}};\n")
