# Shared build helpers: one warnings target, and small functions that keep each folder's
# CMakeLists down to explicit source lists.

add_library(brivane_warnings INTERFACE)
target_compile_options(brivane_warnings INTERFACE -Wall -Wextra)
# g++ 12 reports moves of std::variant holding Qt strings as "maybe uninitialized" in optimized
# builds; the reports are false and drown real warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(brivane_warnings INTERFACE -Wno-maybe-uninitialized)
endif()


add_library(brivane_sanitizers INTERFACE)
if(BRIVANE_SANITIZE)
  target_compile_options(brivane_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(brivane_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# brivane_sources(TARGET <target> SOURCES <files...>)
# Adds a folder's sources to one of the project libraries (App or Platform).
function(brivane_sources)
  cmake_parse_arguments(ARG "" "TARGET" "SOURCES" ${ARGN})
  target_sources(${ARG_TARGET} PRIVATE ${ARG_SOURCES})
endfunction()

# brivane_test(NAME <name> SOURCES <files...> DEPS <targets...>)
# One GoogleTest executable, registered with CTest. The shared test main starts a Qt
# application on the offscreen platform and gives each run a private HOME.
function(brivane_test)
  if(NOT BRIVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE BrivaneTestMain ${ARG_DEPS}
    brivane_warnings brivane_sanitizers)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
endfunction()

# brivane_bench(NAME <name> SOURCES <files...> DEPS <targets...>)
# Benchmarks share bench/bench_main.cpp; their sources hold only the benchmarks.
function(brivane_bench)
  if(NOT BRIVANE_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${PROJECT_SOURCE_DIR}/bench/bench_main.cpp ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE benchmark::benchmark Qt6::Widgets ${ARG_DEPS}
    brivane_warnings brivane_sanitizers)
endfunction()

# For the project's shared libraries: calls inside a library bind to its own functions at link
# time, which spares the dynamic loader thousands of symbol lookups at start-up. Data symbols
# (the process-wide objects) stay shared, so there is still one copy of each.
function(brivane_shared_library_options target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions -Wl,-O1)
endfunction()
