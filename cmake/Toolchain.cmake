# Language level, warnings, sanitizers, and the tools that keep rebuilds short.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# Options structs are filled with designated initialisers that leave most members out. GCC 12 reports the last two
# warnings inside std::string and std::optional in correct code.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -Wno-restrict -Wno-maybe-uninitialized)
add_compile_definitions(_GLIBCXX_ASSERTIONS)

if(ORVANTA_SANITIZE)
  add_compile_options(-fsanitize=${ORVANTA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ORVANTA_SANITIZE})
endif()
if(ORVANTA_SANITIZE MATCHES undefined)
  # This check opens a pipe to probe memory, and takes sound objects for broken when descriptors have run out.
  add_compile_options(-fno-sanitize=vptr)
endif()

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE}")
endif()

find_program(MOLD mold)
if(MOLD)
  add_link_options(-fuse-ld=mold)
endif()
