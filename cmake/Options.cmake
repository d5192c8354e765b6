# One interface target carries the language level and the warnings of every target of the project.
add_library(kp_options INTERFACE)
target_compile_features(kp_options INTERFACE cxx_std_20)
target_compile_options(kp_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wimplicit-fallthrough
  -Wmissing-declarations)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12's optimiser reports impossible overlaps in std::string concatenation (GCC bug 105329): with
  # warnings as errors, every release build would fail on `"k" + std::to_string(n)`.
  target_compile_options(kp_options INTERFACE -Wno-restrict)
endif()
if(KP_SANITIZE)
  target_compile_options(kp_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(kp_options INTERFACE -fsanitize=address,undefined)
endif()
find_program(KP_CCACHE ccache)
if(KP_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KP_CCACHE} CACHE STRING "" FORCE)
endif()
if(KP_BUILD_FUZZERS)
  # Coverage instrumentation for the code under test; the fuzz targets add the libFuzzer driver.
  target_compile_options(kp_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(kp_options INTERFACE -fsanitize=address,undefined)
endif()
