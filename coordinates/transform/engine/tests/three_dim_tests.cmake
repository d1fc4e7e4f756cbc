# Stand-ins of the external 3-D datum libraries, loaded by the binding's tests from the program folder
# of their device root, and the tests with them and without them.
foreach(flavour IN ITEMS DFLBF DFHBFMAN)
    string(TOLOWER ${flavour} name)
    add_library(fake_${name} MODULE tests/fake_3dim/fake_3dim.cpp)
    target_include_directories(fake_${name} PRIVATE ${PROJECT_SOURCE_DIR})
endforeach()
target_compile_definitions(fake_dflbf PRIVATE FAKE_3DIM_LBF)
target_compile_definitions(fake_dfhbfman PRIVATE FAKE_3DIM_HBF)

veltra_test(krav_3dim_tests
    SOURCES tests/test_root.cpp tests/three_dim_binding_test.cpp
    LIBS krav tulm veltra_files veltra_text ${CMAKE_DL_LIBS})
veltra_test(krav_3dim_absent_tests
    SOURCES tests/test_root.cpp tests/three_dim_absent_test.cpp
    LIBS krav tulm veltra_files veltra_text)
foreach(test IN ITEMS krav_3dim_tests krav_3dim_absent_tests)
    if(TARGET ${test})
        target_compile_definitions(${test} PRIVATE FAKE_DFLBF_MODULE="$<TARGET_FILE:fake_dflbf>"
            FAKE_DFHBFMAN_MODULE="$<TARGET_FILE:fake_dfhbfman>")
        add_dependencies(${test} fake_dflbf fake_dfhbfman)
    endif()
endforeach()
