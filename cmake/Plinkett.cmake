# Helpers that keep each area's CMakeLists.txt to a line or two.

# plk_add_area(<name> [DEPS <targets>...]) builds every .cpp of the current source folder
# into the static library plk_<name> ("rt" for the runtime).
function(plk_add_area name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  # Backends are libraries of their own (headless, window), built beside the area they serve.
  list(FILTER srcs EXCLUDE REGEX "/backends/")
  string(REPLACE "/" "_" target "${name}")
  if(target STREQUAL "runtime")
    set(target rt)
  else()
    set(target "plk_${target}")
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# plk_add_tests(<name> [DEPS <targets>...]) builds every .cpp of the current test folder
# into test_<name> and registers its GoogleTest cases with ctest.
function(plk_add_tests name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  # A backend's tests are a binary of their own (they link the backend), registered beside the
  # area's; only the folder that is itself a backend's takes them.
  if(NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "/backends/")
    list(FILTER srcs EXCLUDE REGEX "/backends/")
  endif()
  string(REPLACE "/" "_" target "test_${name}")
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
  target_compile_definitions(${target} PRIVATE
    PLK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PLK_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# plk_add_bench(<name> [DEPS <targets>...]) builds every .cpp of the current bench folder
# into bench_<name>.
function(plk_add_bench name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  string(REPLACE "/" "_" target "bench_${name}")
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/bench")
  target_compile_definitions(${target} PRIVATE
    PLK_BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PLK_BENCH_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# plk_write_layering(<file> <areas>...) writes the areas in layer order and, for each area that
# exists, the areas its targets link directly, for the layering test:
#   {"areas": ["runtime", ...], "deps": {"scene": ["runtime", "util", ...], ...}}
function(plk_write_layering file)
  set(areas ${ARGN})
  set(json_areas "")
  set(json_deps "")
  foreach(area IN LISTS areas)
    string(APPEND json_areas "${sep_a}\"${area}\"")
    set(sep_a ", ")
    set(dir "${CMAKE_SOURCE_DIR}/src/${area}")
    if(NOT EXISTS "${dir}/CMakeLists.txt")
      continue()
    endif()
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    set(linked "")
    foreach(t IN LISTS targets)
      get_target_property(libs ${t} LINK_LIBRARIES)
      if(libs)
        list(APPEND linked ${libs})
      endif()
    endforeach()
    set(dep_areas "")
    foreach(lib IN LISTS linked)
      foreach(other IN LISTS areas)
        string(REPLACE "/" "_" other_target "${other}")
        if(other STREQUAL "runtime")
          set(other_target rt)
        else()
          set(other_target "plk_${other_target}")
        endif()
        if(lib STREQUAL other_target AND NOT other STREQUAL area)
          list(APPEND dep_areas "\"${other}\"")
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES dep_areas)
    list(JOIN dep_areas ", " dep_text)
    string(APPEND json_deps "${sep_d}\n    \"${area}\": [${dep_text}]")
    set(sep_d ",")
  endforeach()
  file(WRITE "${file}.tmp" "{\n  \"areas\": [${json_areas}],\n  \"deps\": {${json_deps}\n  }\n}\n")
  file(COPY_FILE "${file}.tmp" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.tmp")
endfunction()
