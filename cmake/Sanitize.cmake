# The sanitize build: AddressSanitizer and UndefinedBehaviorSanitizer in every target, compiled
# by clang (libFuzzer comes with it).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KELO_SANITIZE needs clang (-DCMAKE_CXX_COMPILER=clang++)")
endif()
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# Instrumented code is slow to compile and most files include the JSON library and GoogleTest:
# each target parses them once. Call after the targets are defined.
function(kelo_precompile_common_headers folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp>)
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(libraries MATCHES "GTest::")
        target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
      endif()
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS folders)
    kelo_precompile_common_headers(${subfolder})
  endforeach()
endfunction()
