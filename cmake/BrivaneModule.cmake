# Shared build helpers: one warnings target, and small functions that keep each folder's
# CMakeLists down to explicit source lists.

add_library(brivane_warnings INTERFACE)
target_compile_options(brivane_warnings INTERFACE -Wall -Wextra)
# g++ 12 reports members left out of a designated initializer even when they have default
# initializers, which is how the app's value types are built; the reports are noise.
target_compile_options(brivane_warnings INTERFACE -Wno-missing-field-initializers)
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

# brivane_test(NAME <name> SOURCES <files...> DEPS <targets...> [NEEDS <targets...>])
# One GoogleTest executable, registered with CTest. The shared test main starts a Qt
# application on the offscreen platform and gives each run a private HOME. NEEDS names what the
# test loads or runs at run time (modules beside the executable, helper programs), built first.
function(brivane_test)
  if(NOT BRIVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;NEEDS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  if(ARG_NEEDS)
    add_dependencies(${ARG_NAME} ${ARG_NEEDS})
  endif()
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
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# For the project's shared libraries: calls inside a library bind to its own functions at link
# time, which spares the dynamic loader thousands of symbol lookups at start-up. Data symbols
# (the process-wide objects) stay shared, so there is still one copy of each.
function(brivane_shared_library_options target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions -Wl,-O1)
endfunction()

# What every module of App compiles against: the project root for "app/..." and "platform/..."
# includes, the platform layer, Qt, QCoro and JSON.
add_library(brivane_app_common INTERFACE)
target_include_directories(brivane_app_common INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(brivane_app_common INTERFACE
  Platform Qt6::Core Qt6::Gui Qt6::Widgets QCoro6::Core
  nlohmann_json::nlohmann_json)

# The compiled-in build settings. Only the few sources that read them get them, so that a build
# for another server or version recompiles those files, not the whole app.
set(BRIVANE_BUILD_SETTINGS
  BRIVANE_SERVER_BASE_URL="${BRIVANE_SERVER_BASE_URL}"
  BRIVANE_UPDATE_BASE_URL="${BRIVANE_UPDATE_BASE_URL}"
  BRIVANE_UPDATE_PUBLIC_KEY="${BRIVANE_UPDATE_PUBLIC_KEY}"
  BRIVANE_CRASH_REPORT_ENDPOINT="${BRIVANE_CRASH_REPORT_ENDPOINT}"
  BRIVANE_GOOGLE_DESKTOP_CLIENT_ID="${BRIVANE_GOOGLE_DESKTOP_CLIENT_ID}"
  BRIVANE_GOOGLE_DESKTOP_CLIENT_SECRET="${BRIVANE_GOOGLE_DESKTOP_CLIENT_SECRET}"
  BRIVANE_WEBSITE_HOST="${BRIVANE_WEBSITE_HOST}"
  BRIVANE_SUPPORT_EMAIL="${BRIVANE_SUPPORT_EMAIL}"
  BRIVANE_DRIVE_API_BASE="${BRIVANE_DRIVE_API_BASE}"
  BRIVANE_VERSION="${PROJECT_VERSION}")

# brivane_build_settings(<target> <sources...>): the sources of <target> that read a build setting.
function(brivane_build_settings target)
  if(NOT TARGET ${target}) # a test target in a build without tests
    return()
  endif()
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_DEFINITIONS "${BRIVANE_BUILD_SETTINGS}")
endfunction()

# brivane_module(NAME <module> [HEADERS_ONLY] [SOURCES <files...>] [DEPS <modules...>])
# One folder app/<module> as the target app_<module>, linked into App. DEPS name the modules
# whose headers it may include; the layering check holds every include of the tree to them and
# refuses cycles. Subfolders add their sources with brivane_sources(TARGET app_<module> ...).
# A module of headers only is an interface target.
function(brivane_module)
  cmake_parse_arguments(ARG "HEADERS_ONLY" "NAME" "SOURCES;DEPS" ${ARGN})
  set(target app_${ARG_NAME})
  if(NOT ARG_HEADERS_ONLY)
    add_library(${target} OBJECT ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${target} PUBLIC brivane_app_common PRIVATE brivane_warnings brivane_sanitizers)
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE brivane_app_common)
    set(scope INTERFACE)
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(${target} ${scope} app_${dep})
  endforeach()
  target_link_libraries(App PRIVATE ${target})
  list(JOIN ARG_DEPS " " deps_text)
  set_property(GLOBAL APPEND PROPERTY BRIVANE_MODULE_GRAPH "${ARG_NAME} ${deps_text}")
endfunction()

# Writes the declared module graph (one line per module: the module, then its DEPS) for the
# layering check.
function(brivane_write_module_graph file)
  get_property(graph GLOBAL PROPERTY BRIVANE_MODULE_GRAPH)
  list(JOIN graph "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()
