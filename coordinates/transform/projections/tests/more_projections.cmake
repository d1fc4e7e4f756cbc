# Tests of the map projections beside transverse Mercator; peer data made by data/make_peer_data.py
# and data/make_wkt_peer_data.py.
veltra_test(krav_more_projection_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../../engine/tests/test_root.cpp
        ${CMAKE_CURRENT_LIST_DIR}/projection_fixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/projection_systems.cpp
        ${CMAKE_CURRENT_LIST_DIR}/projection_peer_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/published_examples_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/system34_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/national_variants_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/limit_cases_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/conformal_latitude_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/oblique_mercator_factors_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/wkt_peer_test.cpp
    LIBS krav tulm veltra_files veltra_text)

# Every EPSG system of the library's families, from the corpus of data/make_epsg_corpus.py.
find_package(ZLIB REQUIRED)
veltra_test(krav_epsg_corpus_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../../engine/tests/test_root.cpp
        ${CMAKE_CURRENT_LIST_DIR}/projection_fixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/epsg_corpus_test.cpp
    LIBS krav tulm veltra_files veltra_text ZLIB::ZLIB)

# One system of each family against PROJ in the same process (Release builds give the figures);
# the tests run it once on a few points, so that it keeps building and running.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(PROJ QUIET IMPORTED_TARGET proj)
endif()
if(PROJ_FOUND)
    veltra_benchmark(krav_projection_benchmark
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/../bench/projection_benchmark.cpp
            ${CMAKE_CURRENT_LIST_DIR}/projection_systems.cpp
            ${CMAKE_CURRENT_LIST_DIR}/projection_fixture.cpp
        LIBS krav tulm PkgConfig::PROJ ZLIB::ZLIB)
    if(TARGET krav_projection_benchmark)
        add_test(NAME krav_projection_benchmark_runs
            COMMAND krav_projection_benchmark --points=100 --benchmark_min_time=0.001)
        set_tests_properties(krav_projection_benchmark_runs PROPERTIES LABELS unit TIMEOUT 300)
    endif()
endif()

# The transverse Mercator step alone, the Krüger series beside the classical series it replaced.
veltra_benchmark(krav_tm_step_benchmark
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/tm_step_benchmark.cpp
    LIBS krav tulm)
if(TARGET krav_tm_step_benchmark)
    add_test(NAME krav_tm_step_benchmark_runs COMMAND krav_tm_step_benchmark --benchmark_min_time=0.001)
    set_tests_properties(krav_tm_step_benchmark_runs PROPERTIES LABELS unit TIMEOUT 300)
endif()
