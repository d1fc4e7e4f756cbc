# Included by this folder's CMakeLists.txt: the link reply parsers, the command families of the
# maker's receivers, the byte links with the Bluetooth driver, the SiRF driver and the raw-data
# companion log, with their tests.
target_sources(veltra_receiver PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/link_reply_parser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeb_command_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeb_commands_exchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeb_commands_recording.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeb_commands_base.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeb_commands_links.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeb_commands_radio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeb_commands_bluetooth.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeb_commands_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bluetooth_socket_method.cpp
    ${CMAKE_CURRENT_LIST_DIR}/socket_gps_com.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raw_companion_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sirf_protocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sirf_gps_com.cpp)
target_link_libraries(veltra_receiver PUBLIC veltra_config veltra_time)

veltra_test(veltra_receiver_link_tests
    SOURCES tests/link_reply_parser_test.cpp tests/raw_companion_log_test.cpp
    LIBS veltra_receiver veltra_files)

veltra_test(veltra_receiver_command_tests
    SOURCES tests/zeb_commands_test.cpp
    LIBS veltra_receiver veltra_files veltra_simreceiver
    THREADED)

veltra_test(veltra_receiver_socket_tests
    SOURCES tests/socket_gps_com_test.cpp
    LIBS veltra_receiver veltra_files
    THREADED)

veltra_test(veltra_receiver_sirf_tests
    SOURCES tests/sirf_test.cpp
    LIBS veltra_receiver veltra_files veltra_time veltra_simreceiver
    THREADED)

veltra_test(veltra_receiver_sim_link_tests
    SOURCES tests/sim_link_commands_test.cpp
    LIBS veltra_receiver veltra_files veltra_simreceiver
    THREADED)
