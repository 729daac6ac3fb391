# Shared build helpers: warnings, sanitizers, and globbed module libraries so that
# each folder of the tree is its own library and test program.

add_library(plk_warnings INTERFACE)
target_compile_options(plk_warnings INTERFACE -Wall -Wextra -Wpedantic)

add_library(plk_sanitize INTERFACE)
if(PLK_SANITIZE)
  target_compile_options(plk_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
  target_link_options(plk_sanitize INTERFACE -fsanitize=address,undefined)
endif()
if(PLK_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz programs link its runtime.
  target_compile_options(plk_sanitize INTERFACE -fsanitize=fuzzer-no-link)
endif()

# plk_module(NAME DIRS dir... [DEPS target...] [PRIVATE_DEPS target...] [INCLUDE dir])
# A static library of every .cpp under DIRS (an interface library while a folder is empty).
# PRIVATE_DEPS are linked but their headers stay inside the module: third-party libraries
# of the engine, which nothing above the engine may include.
function(plk_module name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;PRIVATE_DEPS;INCLUDE" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${A_DEPS} plk_sanitize PRIVATE ${A_PRIVATE_DEPS} plk_warnings)
    foreach(i IN LISTS A_INCLUDE)
      target_include_directories(${name} PUBLIC ${i})
    endforeach()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS} plk_sanitize)
    foreach(i IN LISTS A_INCLUDE)
      target_include_directories(${name} INTERFACE ${i})
    endforeach()
  endif()
endfunction()

# plk_tests(NAME DIR dir DEPS target...)
# One GoogleTest program of every .cpp in DIR, its tests registered with CTest.
function(plk_tests name)
  cmake_parse_arguments(A "" "DIR" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.cpp)
  if(NOT srcs OR NOT PLK_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock
                                        plk_warnings plk_sanitize)
  # The shared test helpers (log capture, temporary folders): engine_test/*.hpp.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/engine/tests/support)
  target_compile_definitions(${name} PRIVATE PLK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             PLK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "unit;${A_LABELS}"
                       ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()
