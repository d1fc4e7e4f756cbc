# The per-user protection of secret registry texts (libsodium), with its test.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

veltra_static_library(veltra_data_protection
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_protection.cpp
    PUBLIC_LIBS veltra_text veltra_files
    PRIVATE_LIBS PkgConfig::SODIUM)

veltra_test(veltra_data_protection_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/data_protection_test.cpp
    LIBS veltra_data_protection)
