# Helpers that give every folder the same shape of target:
#   qm_library(<target> DEPS ...)  one static library from every .cpp below the folder
#   qm_test(<target> DEPS ...)     one GoogleTest executable from every .cpp below the folder
#   qm_fuzz_program(<program> NAMES ...)  the libFuzzer targets fuzz/<name>.cpp in one program
# Sources are globbed so that adding a file needs no edit of a list.

set(QM_WARNINGS -Wall -Wextra)
if(QM_WERROR)
  list(APPEND QM_WARNINGS -Werror)
endif()

if(QM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Sanitizers must see every allocation, so the client's heaps hand blocks to the system allocator.
  add_compile_definitions(QM_SYSTEM_ALLOCATOR=1)
endif()
if(QM_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # The heaps' own locking hides races from the sanitizer's allocator hooks.
  add_compile_definitions(QM_SYSTEM_ALLOCATOR=1 QM_TSAN=1)
endif()
if(QM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QM_FUZZ needs clang")
  endif()
  # The libraries carry the fuzzers' coverage instrumentation (qm_library, qm_fuzz_program); the test
  # programs' own sources need none.
  set(QM_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
endif()

# Build cost: CI builds everything three times from a cold cache on as few as two cores.
# A unity build compiles a target's sources in batches, so the headers they share (GoogleTest,
# the standard library, the engine core) are parsed and instantiated once per batch rather
# than once per file; a precompiled header takes the standard and GoogleTest headers out of
# each batch. Names at file scope (anonymous namespaces, statics) must therefore be unique
# within a target: scripts/check-unity finds the clashes in all three builds.
option(QM_UNITY "Compile each target's sources in batches (unity build)" ON)
set(QM_UNITY_BATCH 32 CACHE STRING "Sources per unity batch of a library")
set(QM_TEST_UNITY_BATCH 32 CACHE STRING "Sources per unity batch of a test program")
option(QM_PCH "Precompile the standard and GoogleTest headers of the test programs" OFF)
# For scripts/check-unity: compile only to find errors, producing no objects.
option(QM_SYNTAX_ONLY "Check the sources' syntax and meaning only (no objects)" OFF)
if(QM_SYNTAX_ONLY)
  add_compile_options(-fsyntax-only)
endif()

# lld links the large test and fuzz programs several times faster than the default linker.
find_program(QM_LLD ld.lld)
if(QM_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Test programs are most of what is compiled and their own code needs no full optimisation: the
# code under test is the libraries', built with the build type's flags.
set(QM_TEST_OPTIMIZE "" CACHE STRING "Optimisation flag for the test programs' own sources (empty: the build type's)")

# The ThreadSanitizer build runs only the tests whose names match this pattern (scripts/test
# reads it from the cache), so it compiles only the test files that declare such tests, beside
# the files without tests (shared helpers), and only the test programs that keep any.
set(QM_TSAN_TESTS "Thread|Job|Stress|Concurren|Worker|Lock" CACHE STRING
    "Tests run under ThreadSanitizer (ctest -R pattern)")

function(qm_tsan_filter out)
  set(kept)
  set(threaded_files 0)
  foreach(src ${ARGN})
    file(READ ${src} text)
    string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([^)]*\\)" tests "${text}")
    if(NOT tests)
      list(APPEND kept ${src})
    else()
      string(REGEX MATCH "${QM_TSAN_TESTS}" threaded "${tests}")
      if(threaded)
        list(APPEND kept ${src})
        math(EXPR threaded_files "${threaded_files} + 1")
      endif()
    endif()
  endforeach()
  if(threaded_files EQUAL 0)
    set(kept)
  endif()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# The unity batches are written here rather than by CMake's UNITY_BUILD, whose batches include
# each source by its absolute path: that path would be in the compiler's preprocessed output, so
# the compiler cache could not share a batch between two checkouts (CI's clone and a developer's,
# or two worktrees). These batches include each source by its path below the project root,
# which is on every target's include path.
# It runs when the folder's CMakeLists.txt ends (qm_build_cost defers it), so that a source given
# options of its own after qm_library or qm_test is seen: such a source compiles alone.
function(qm_unity target batch_size)
  get_target_property(srcs ${target} SOURCES)
  set(cxx)
  foreach(src ${srcs})
    get_source_file_property(options ${src} COMPILE_OPTIONS)
    get_source_file_property(definitions ${src} COMPILE_DEFINITIONS)
    get_source_file_property(alone ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(options OR definitions)
      # The precompiled header was made with the target's options; clang refuses it with others.
      set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    elseif(src MATCHES "\\.cpp$" AND NOT alone)
      list(APPEND cxx ${src})
    endif()
  endforeach()
  list(LENGTH cxx count)
  if(count LESS 2)
    return()
  endif()
  set(batches)
  set(index 0)
  set(in_batch 0)
  set(content "")
  foreach(src ${cxx})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch_size)
      qm_unity_write(${target} ${index} "${content}" batches)
      math(EXPR index "${index} + 1")
      set(in_batch 0)
      set(content "")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    qm_unity_write(${target} ${index} "${content}" batches)
  endif()
  set_source_files_properties(${cxx} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

function(qm_unity_write target index content out)
  set(path ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp)
  # Written only when it changes, so that configuring again rebuilds nothing.
  file(CONFIGURE OUTPUT ${path} CONTENT "// One unity batch of ${target}.\n${content}")
  set(${out} ${${out}} ${path} PARENT_SCOPE)
endfunction()

function(qm_build_cost target kind)
  if(QM_UNITY)
    set(batch_size ${QM_UNITY_BATCH})
    if(kind STREQUAL "test")
      set(batch_size ${QM_TEST_UNITY_BATCH})
    endif()
    cmake_language(EVAL CODE "cmake_language(DEFER CALL qm_unity [[${target}]] ${batch_size})")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # gcc takes every batched source for a header and warns about test fixtures in anonymous
      # namespaces, which are right in a source file.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  # Each test batch would otherwise parse GoogleTest and the common standard headers again.
  # The sources still include what they use: scripts/check-unity compiles without this.
  if(QM_PCH AND kind STREQUAL "test")
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <algorithm> <array> <atomic>
      <chrono> <cmath> <cstddef> <cstdint> <cstring> <functional> <map> <memory> <mutex> <set>
      <string> <string_view> <thread> <vector>)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # Without a time stamp in it, the compiler cache can key the batches that read it.
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
endfunction()

# Every source below the folder, except those of a subfolder that is a target of its own
# (has its own CMakeLists.txt).
function(qm_glob_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
  foreach(list ${lists})
    get_filename_component(sub ${list} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(qm_library target)
  cmake_parse_arguments(QM "" "" "DEPS" ${ARGN})
  qm_glob_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${QM_WARNINGS} ${QM_FUZZ_COVERAGE})
    target_link_libraries(${target} PUBLIC ${QM_DEPS})
    qm_build_cost(${target} library)
  else()
    # A folder whose code has not been written yet still gives its dependents a target.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${QM_DEPS})
  endif()
endfunction()

include(GoogleTest)
function(qm_test target)
  cmake_parse_arguments(QM "" "" "DEPS" ${ARGN})
  qm_glob_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  if(QM_TSAN)
    qm_tsan_filter(srcs ${srcs})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  if(QM_TSAN)
    if(NOT TARGET qm_tsan_tests)
      add_custom_target(qm_tsan_tests)
    endif()
    add_dependencies(qm_tsan_tests ${target})
  endif()
  target_compile_options(${target} PRIVATE ${QM_WARNINGS} ${QM_TEST_OPTIMIZE})
  target_link_libraries(${target} PRIVATE ${QM_DEPS} qm_test_support GTest::gtest_main GTest::gmock)
  qm_build_cost(${target} test)
  qm_register_tests(${target} ${srcs})
endfunction()

# How CTest runs the GoogleTest programs. With QM_TEST_FILES_PER_SHARD at 0 every GoogleTest test
# is a CTest test of its own (one process each, selectable with `ctest -R`). Above 0 each program
# runs whole, split by GoogleTest's sharding into one CTest test per that many test files
# (<program>.shard<i>): a sanitizer's start-up and leak check cost far more than most tests, so
# the sanitizer build pays them per shard instead of per test.
set(QM_TEST_FILES_PER_SHARD 0 CACHE STRING "Test files per CTest shard; 0 runs each test alone")
# Tests (Suite.Name) that count process-wide records from a fresh process, so that what earlier
# tests left behind does not count: the thread-record pool is filled exactly to its size here.
set(QM_TESTS_ALONE "QnThreadTest.RecordsBeyondThePoolComeFromTheHeapAndGoBack")
# Tests (Suite.Name) the sanitizer builds leave out, each a long run whose check has nothing to
# measure there. The heaps' level over repeated sessions: the sanitizer builds route the client's
# heaps to the system allocator, whose blocks neither the heaps' walks nor the C library's
# counters see, so the levels stay flat whatever leaks; the sanitizers' own checks of a
# log-out and a second log-in run in the log-out tests.
set(QM_TESTS_UNSANITIZED "DefaultInterfaceTest.RepeatedSessionsKeepTheClientsHeapsLevel")

function(qm_register_tests target)
  set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  if(QM_TEST_FILES_PER_SHARD EQUAL 0)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${env}")
    return()
  endif()
  set(files 0)
  foreach(src ${ARGN})
    file(STRINGS ${src} tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    if(tests)
      math(EXPR files "${files} + 1")
    endif()
  endforeach()
  math(EXPR shards "(${files} + ${QM_TEST_FILES_PER_SHARD} - 1) / ${QM_TEST_FILES_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  # Tests that need a process of their own (QM_TESTS_ALONE) run outside the shards.
  set(alone_filter)
  foreach(test ${QM_TESTS_ALONE})
    string(REPLACE "." ";" parts ${test})
    list(GET parts 1 name)
    list(APPEND alone_filter ${test})
    foreach(src ${ARGN})
      file(STRINGS ${src} found REGEX "[(, ]${name}\\)")
      if(found)
        add_test(NAME ${target}.${test} COMMAND ${target} --gtest_filter=${test})
        set_tests_properties(${target}.${test} PROPERTIES TIMEOUT 1800 ENVIRONMENT "${env}")
        break()
      endif()
    endforeach()
  endforeach()
  if(QM_SANITIZE OR QM_TSAN)
    list(APPEND alone_filter ${QM_TESTS_UNSANITIZED})
  endif()
  set(filter)
  if(alone_filter)
    list(JOIN alone_filter ":" joined)
    set(filter ";GTEST_FILTER=-${joined}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${target}.shard${i} COMMAND ${target})
    set_tests_properties(${target}.shard${i} PROPERTIES TIMEOUT 1800
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}${filter}")
  endforeach()
endfunction()

# The libFuzzer targets in one program: each fuzz/<name>.cpp compiles with its input function
# renamed, a written table lists them, and fuzz_<name> is a link to the program, which runs the
# target its name gives (fuzz/dispatch). Linking the whole instrumented client costs seconds of
# CPU, once here instead of once per target.
function(qm_fuzz_program program)
  cmake_parse_arguments(QM "" "" "NAMES" ${ARGN})
  set(sources ${PROJECT_SOURCE_DIR}/fuzz/dispatch/FuzzTargetDispatch.cpp)
  set(declarations "")
  set(rows "")
  set(links)
  foreach(name ${QM_NAMES})
    set(src ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp)
    list(APPEND sources ${src})
    set_source_files_properties(${src} PROPERTIES COMPILE_DEFINITIONS LLVMFuzzerTestOneInput=QmFuzz_${name})
    string(APPEND declarations "int QmFuzz_${name}(const uint8_t* data, size_t size);\n")
    string(APPEND rows "    {\"${name}\", QmFuzz_${name}},\n")
    list(APPEND links COMMAND ${CMAKE_COMMAND} -E create_symlink ${program} fuzz_${name})
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${program}_table.cpp)
  # Written only when it changes, so that configuring again rebuilds nothing.
  file(CONFIGURE OUTPUT ${table} CONTENT "// The fuzz targets of ${program}, one per fuzz/<name>.cpp.
#include \"fuzz/dispatch/FuzzTargets.h\"

extern \"C\" {
${declarations}}

extern const QmFuzzTarget kQmFuzzTargets[] = {
${rows}};
extern const size_t kQmFuzzTargetCount = sizeof(kQmFuzzTargets) / sizeof(kQmFuzzTargets[0]);
")
  add_executable(${program} ${sources} ${table})
  target_compile_options(${program} PRIVATE ${QM_FUZZ_COVERAGE})
  target_link_options(${program} PRIVATE -fsanitize=fuzzer)
  add_custom_command(TARGET ${program} POST_BUILD ${links} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
endfunction()
