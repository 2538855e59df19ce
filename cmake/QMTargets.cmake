# Helpers that give every folder the same shape of target:
#   qm_library(<target> DEPS ...)  one static library from every .cpp below the folder
#   qm_test(<target> DEPS ...)     one GoogleTest executable from every .cpp below the folder
#   qm_fuzz(<name> DEPS ...)       one libFuzzer target from fuzz/<name>.cpp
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
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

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
    target_compile_options(${target} PRIVATE ${QM_WARNINGS})
    target_link_libraries(${target} PUBLIC ${QM_DEPS})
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
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE ${QM_WARNINGS})
  target_link_libraries(${target} PRIVATE ${QM_DEPS} qm_test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

function(qm_fuzz name)
  cmake_parse_arguments(QM "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${QM_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
