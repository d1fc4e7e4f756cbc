# Helpers every folder uses to declare its libraries, tests, fuzz targets and benchmarks.
include(GenerateExportHeader)

if(NOT VELTRA_FUZZ)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/VeltraPch.cmake)

# veltra_shared_library(<name> EXPORT_MACRO <MACRO> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Hidden visibility; <name>_export.h in the build tree defines <MACRO> for the exported symbols.
function(veltra_shared_library name)
    cmake_parse_arguments(ARG "" "EXPORT_MACRO" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    generate_export_header(${name} EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
        EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${name}_export.h)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    # Static libraries linked in stay inside: some platform libraries keep their symbols visible for
    # the home screen's item libraries (platform/shell), and a shared library must not re-export them.
    target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
    veltra_library_pch(${name} ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
endfunction()

# veltra_static_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]); position independent.
function(veltra_static_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    veltra_library_pch(${name} ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
endfunction()

# veltra_test(<name> SOURCES ... [LIBS ...] [THREADED] [QT])
# A GoogleTest binary; THREADED tests also run under ThreadSanitizer, QT tests use the offscreen Qt main.
# The folder's tests/data is passed as VELTRA_TEST_DATA.
function(veltra_test name)
    cmake_parse_arguments(ARG "THREADED;QT" "" "SOURCES;LIBS" ${ARGN})
    if(VELTRA_FUZZ)
        return()
    endif()
    if(VELTRA_SANITIZE STREQUAL "thread" AND NOT ARG_THREADED)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY VELTRA_TEST_TARGETS ${name})
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE veltra_qt_test_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${ARG_LIBS} Threads::Threads)
    target_compile_definitions(${name} PRIVATE VELTRA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
        VELTRA_SOURCE_ROOT="${PROJECT_SOURCE_DIR}" VELTRA_BINARY_ROOT="${PROJECT_BINARY_DIR}")
    veltra_test_pch(${name})
    # One label a test: gtest_discover_tests flattens a list of labels into separate properties.
    set(label unit)
    if(ARG_THREADED)
        set(label threaded)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()

# veltra_fuzzer(<name> SOURCES ... [LIBS ...] CORPUS <dir> [WEIGHT <n>])
# Built only in the fuzz build; runs on a copy of its committed corpus for its share of the fuzz
# stage's budget, which veltra_test_targets() works out once every target is known. WEIGHT (default
# 1) gives a slow target (a few hundred runs a second) that many shares, so it reaches as deep.
# A fixed seed makes a run repeat the mutations of the last one on the same code: what the fuzz stage
# finds comes from a change of the code, never from the luck of the draw.
function(veltra_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS;WEIGHT" "SOURCES;LIBS" ${ARGN})
    if(NOT VELTRA_FUZZ)
        return()
    endif()
    if(NOT ARG_WEIGHT)
        set(ARG_WEIGHT 1)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY VELTRA_TEST_TARGETS ${name})
    set_property(GLOBAL APPEND PROPERTY VELTRA_FUZZ_TARGETS ${name})
    set_property(GLOBAL APPEND PROPERTY VELTRA_FUZZ_WEIGHTS ${ARG_WEIGHT})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    set(share ${PROJECT_BINARY_DIR}/fuzz_seconds/${name})
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            sh -c "mkdir -p '${work}' && exec '$<TARGET_FILE:${name}>' -max_total_time=$(cat '${share}') -seed=${VELTRA_FUZZ_SEED} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 '${work}' '${ARG_CORPUS}'")
    # No target runs longer than the whole stage; the margin covers loading a large corpus.
    math(EXPR timeout "${VELTRA_FUZZ_BUDGET_SECONDS} + 300")
    # The heavier targets start first, so the last ones to finish are short.
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout} COST ${ARG_WEIGHT})
endfunction()

# veltra_benchmark(<name> SOURCES ... [LIBS ...] [SMOKE_ARGS ...] [SMOKE_ENV ...]): a Google Benchmark
# binary. Its figures are measured by hand on a Release build; with SMOKE_ARGS or SMOKE_ENV (small
# sizes, a filter) the test run also runs it once, as test <name>.smoke labelled bench, so a case
# that no longer runs (a crash, or an error the case reports) turns the tests red.
function(veltra_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SMOKE_ARGS;SMOKE_ENV" ${ARGN})
    if(VELTRA_FUZZ OR VELTRA_SANITIZE STREQUAL "thread")
        return()
    endif()
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE VELTRA_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
    if(ARG_SMOKE_ARGS OR ARG_SMOKE_ENV)
        add_test(NAME ${name}.smoke COMMAND ${name} ${ARG_SMOKE_ARGS})
        # Google Benchmark reports a case's error in its output and still ends with status 0.
        set_tests_properties(${name}.smoke PROPERTIES LABELS bench TIMEOUT 600
            FAIL_REGULAR_EXPRESSION "ERROR OCCURRED" ENVIRONMENT "${ARG_SMOKE_ENV}")
    endif()
endfunction()

# veltra_test_targets(): one target building just what the tests of this build run, so the fuzz and
# thread-sanitizer builds compile only what their tests need; in the fuzz build it also shares the
# fuzz budget out: VELTRA_FUZZ_JOBS targets run at once, so a target of weight w gets
# budget x jobs x w / (sum of weights) seconds, at least 5 and at most the budget. Called once,
# after every folder.
function(veltra_test_targets)
    get_property(targets GLOBAL PROPERTY VELTRA_TEST_TARGETS)
    add_custom_target(veltra_tests)
    if(targets)
        add_dependencies(veltra_tests ${targets})
    endif()
    get_property(fuzzers GLOBAL PROPERTY VELTRA_FUZZ_TARGETS)
    get_property(weights GLOBAL PROPERTY VELTRA_FUZZ_WEIGHTS)
    list(LENGTH fuzzers count)
    if(VELTRA_FUZZ AND count GREATER 0)
        set(total 0)
        foreach(weight IN LISTS weights)
            math(EXPR total "${total} + ${weight}")
        endforeach()
        file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/fuzz_seconds)
        set(one "")
        foreach(name weight IN ZIP_LISTS fuzzers weights)
            math(EXPR each "${VELTRA_FUZZ_BUDGET_SECONDS} * ${VELTRA_FUZZ_JOBS} * ${weight} / ${total}")
            if(each LESS 5)
                set(each 5)
            elseif(each GREATER VELTRA_FUZZ_BUDGET_SECONDS)
                set(each ${VELTRA_FUZZ_BUDGET_SECONDS})
            endif()
            file(WRITE ${PROJECT_BINARY_DIR}/fuzz_seconds/${name} "${each}\n")
            if(weight EQUAL 1)
                set(one ${each})
            endif()
        endforeach()
        message(STATUS "Fuzz targets: ${count}, ${one} s for a target of weight 1")
    endif()
endfunction()
