# Tests of the map projections beside transverse Mercator; peer data made by data/make_peer_data.py.
veltra_test(krav_more_projection_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../../engine/tests/test_root.cpp
        ${CMAKE_CURRENT_LIST_DIR}/projection_fixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/projection_systems.cpp
        ${CMAKE_CURRENT_LIST_DIR}/projection_peer_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/published_examples_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/system34_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/national_variants_test.cpp
    LIBS krav tulm veltra_files veltra_text)
