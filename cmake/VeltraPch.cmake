# Precompiled headers for the test builds, where parsing the standard library, GoogleTest and Qt again
# in every file costs more than compiling our own code. GCC takes one header compiled by a host target
# for every target of a kind (libraries, Qt libraries, tests) whatever their -D options; clang demands
# identical options, so in the fuzz build each library of several files compiles its own.
# The Release build compiles without them, so a file that forgets an include still fails there.
set(pch_default OFF)
if(VELTRA_SANITIZE OR VELTRA_FUZZ)
    set(pch_default ON)
endif()
option(VELTRA_PCH "Precompiled headers (default: on in the sanitizer and fuzz builds)" ${pch_default})
set(VELTRA_PCH_SHARED OFF)
if(VELTRA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(VELTRA_PCH_SHARED ON)
endif()

set(VELTRA_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream>
    <string> <string_view> <thread> <utility> <vector>)
set(VELTRA_PCH_QT <QApplication> <QComboBox> <QCoreApplication> <QEvent> <QKeyEvent> <QLabel> <QLineEdit>
    <QMouseEvent> <QObject> <QPainter> <QPointer> <QPushButton> <QString> <QTimer> <QWidget>)

if(VELTRA_PCH_SHARED)
    set(pch_source ${CMAKE_BINARY_DIR}/veltra_pch_host.cpp)
    file(WRITE ${pch_source} "int main() { return 0; }\n")
    add_library(veltra_pch_library STATIC ${pch_source})
    target_precompile_headers(veltra_pch_library PRIVATE ${VELTRA_PCH_STD})
    add_executable(veltra_pch_test ${pch_source})
    target_link_libraries(veltra_pch_test PRIVATE GTest::gtest)
    target_precompile_headers(veltra_pch_test PRIVATE ${VELTRA_PCH_STD} <gtest/gtest.h>)
    # Qt makes the executables that link it -fPIC; every test is, so that one header serves them all.
    target_compile_options(veltra_pch_test PRIVATE -fPIC)
    find_package(Qt6 COMPONENTS Widgets QUIET)
    if(Qt6_FOUND)
        add_library(veltra_pch_qt STATIC ${pch_source})
        target_link_libraries(veltra_pch_qt PRIVATE Qt6::Widgets)
        target_precompile_headers(veltra_pch_qt PRIVATE ${VELTRA_PCH_STD} ${VELTRA_PCH_QT})
    endif()
    # A header compiled under -fvisibility=hidden would make its C types (locale_t) and Qt's templates
    # hidden in the libraries that keep default visibility; outside headers keep their own.
    set_target_properties(veltra_pch_library veltra_pch_test PROPERTIES CXX_VISIBILITY_PRESET default)
    if(TARGET veltra_pch_qt)
        set_target_properties(veltra_pch_qt PROPERTIES CXX_VISIBILITY_PRESET default)
    endif()
endif()

# veltra_library_pch(<library> <libraries it links...>): with Qt's headers for a library that links
# Qt6::Widgets itself.
function(veltra_library_pch name)
    set(with_qt OFF)
    if("Qt6::Widgets" IN_LIST ARGN)
        set(with_qt ON)
    endif()
    if(VELTRA_PCH_SHARED)
        set(host veltra_pch_library)
        if(with_qt AND TARGET veltra_pch_qt)
            set(host veltra_pch_qt)
        endif()
        target_precompile_headers(${name} REUSE_FROM ${host})
    elseif(VELTRA_PCH)
        # A header of its own pays from about three files on.
        get_target_property(sources ${name} SOURCES)
        list(LENGTH sources count)
        if(count GREATER_EQUAL 3)
            set(headers ${VELTRA_PCH_STD})
            if(with_qt)
                list(APPEND headers ${VELTRA_PCH_QT})
            endif()
            target_precompile_headers(${name} PRIVATE ${headers})
        endif()
    endif()
endfunction()

# veltra_test_pch(<test>): the standard library and GoogleTest.
function(veltra_test_pch name)
    if(VELTRA_PCH_SHARED)
        target_compile_options(${name} PRIVATE -fPIC)
        target_precompile_headers(${name} REUSE_FROM veltra_pch_test)
    endif()
endfunction()
