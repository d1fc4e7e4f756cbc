# Converters between two coordinate systems given as WKT, and their tests (also run under
# ThreadSanitizer: a converter beside the position thread).
veltra_static_library(veltra_converter
    SOURCES converter.cpp
    PUBLIC_LIBS krav tulm
    PRIVATE_LIBS veltra_position)

veltra_test(veltra_converter_tests
    SOURCES tests/converter_test.cpp
    LIBS veltra_converter veltra_position krav tulm veltra_files
    THREADED)
