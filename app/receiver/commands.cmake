# Included by this folder's CMakeLists.txt: the link reply parsers, the command families of the
# maker's receivers, the byte links with the Bluetooth driver, the SiRF driver and the raw-data
# companion log, with their tests.
target_sources(veltra_receiver PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/link_reply_parser.cpp)
target_link_libraries(veltra_receiver PUBLIC veltra_config)

veltra_test(veltra_receiver_link_tests
    SOURCES tests/link_reply_parser_test.cpp
    LIBS veltra_receiver)
