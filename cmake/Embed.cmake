# orvanta_embed(<target> FUNCTION <name> BASE <folder> FILES <path>...)
#
# Compiles the files, named relative to <folder>, into <target> and defines `EmbeddedFiles orvanta::<name>()` (see
# src/base/embedded.h). The assembler reads them directly, so large ones cost no compile time.
function(orvanta_embed target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FUNCTION;BASE" "FILES")
  list(SORT arg_FILES)
  set(index 0)
  foreach(path IN LISTS arg_FILES)
    set(symbol "orvanta_${arg_FUNCTION}_${index}")
    string(APPEND assembly "${symbol}: .incbin \"${arg_BASE}/${path}\"\n${symbol}_end:\n")
    string(APPEND declarations "extern \"C\" const char ${symbol}[], ${symbol}_end[];\n")
    string(APPEND entries "      {\"${path}\", {${symbol}, ${symbol}_end}},\n")
    list(APPEND inputs "${arg_BASE}/${path}")
    math(EXPR index "${index} + 1")
  endforeach()

  set(source "${CMAKE_CURRENT_BINARY_DIR}/${arg_FUNCTION}.cpp")
  file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT [[
#include <vector>

#include "base/embedded.h"

asm(R"(.pushsection .rodata
@assembly@.popsection)");
@declarations@
namespace orvanta {
EmbeddedFiles @arg_FUNCTION@() {
  static const std::vector<EmbeddedFile> files{
@entries@  };
  return files;
}
}
]])
  target_sources(${target} PRIVATE "${source}")
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${inputs}")
endfunction()
