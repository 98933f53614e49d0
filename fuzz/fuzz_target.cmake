# Fuzz targets: each parser of outside input has one, beside its layer (LAYER/fuzz/), with a
# folder of seed inputs. A target defines LLVMFuzzerTestOneInput and aborts on any broken
# invariant.
#
#   verlino_fuzz_target(NAME SOURCES file.cpp ... LIBRARIES lib ... SEEDS folder)
#
# In the ordinary builds (build/, build-sanitize/) the target is linked with a small driver
# that runs every seed through it once: the CTest test fuzz_seeds.NAME. In the fuzz build
# (clang, -DVERLINO_FUZZ=ON, scripts/test.sh makes it in build-fuzz/) it is a libFuzzer
# program, and the CTest test fuzz.NAME (label "fuzz") fuzzes it from its seeds for
# VERLINO_FUZZ_SECONDS seconds. New inputs go to build-fuzz/fuzz-corpus/NAME, a crash to
# build-fuzz/fuzz-artifacts/NAME/; the seed folder in the tree is only read.
set(VERLINO_FUZZ_SECONDS 4 CACHE STRING "How long each fuzz target runs in the fuzz build's tests")

add_custom_target(fuzz_targets)

function(verlino_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "" "SEEDS" "SOURCES;LIBRARIES")
  set(target ${name}_fuzz)
  add_executable(${target} ${FUZZ_SOURCES})
  target_link_libraries(${target} PRIVATE ${FUZZ_LIBRARIES})
  add_dependencies(fuzz_targets ${target})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${FUZZ_SEEDS})
  if(VERLINO_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(corpus ${PROJECT_BINARY_DIR}/fuzz-corpus/${name})
    set(artifacts ${PROJECT_BINARY_DIR}/fuzz-artifacts/${name})
    file(MAKE_DIRECTORY ${corpus} ${artifacts})
    add_test(NAME fuzz.${name}
             COMMAND ${target} -max_total_time=${VERLINO_FUZZ_SECONDS} -print_final_stats=1
                     -artifact_prefix=${artifacts}/ ${corpus} ${seeds})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
  else()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/seed_runner.cpp)
    add_test(NAME fuzz_seeds.${name} COMMAND ${target} ${seeds})
  endif()
endfunction()
