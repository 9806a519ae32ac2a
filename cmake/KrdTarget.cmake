# Common settings of every target of the project.
function(krd_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KRD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(KRD_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# krd_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A library of one folder of src/; its headers are reached as "folder/header.h" from src/.
function(krd_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  krd_target_options(${name})
endfunction()

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/krd_test/krd_test_source_dir.h
  CONTENT "#pragma once\n#define KRD_TEST_SOURCE_DIR \"${PROJECT_SOURCE_DIR}/tests\"\n")

# krd_test(NAME SOURCES ... DEPS ...): one GoogleTest executable, its cases registered with ctest.
function(krd_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # The folder of the tests comes from a generated header read only by the tests that use it, so that the
  # other test objects do not depend on where the checkout lies and compile once for every checkout.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_BINARY_DIR}/krd_test)
  krd_target_options(${name})
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# krd_bench(NAME SOURCES ... DEPS ...): a benchmark executable bench_NAME, never run by the tests.
function(krd_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS})
  krd_target_options(bench_${name})
endfunction()
