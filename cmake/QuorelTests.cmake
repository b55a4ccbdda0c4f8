# quorel_add_test_program(<name> LABEL <label> SOURCES <file>... [LIBRARIES <lib>...] [SERIAL])
# A GoogleTest program that starts through the framework's application start-up (see
# tests/helpers/TestMain.cpp). Its tests are listed when CTest runs, under the test display, and
# carry the label, by which the sanitizer builds pick what they run. SERIAL tests share the
# client's fixed ports or the display's keyboard focus and never run together.
include(GoogleTest)

function(quorel_add_test_program name)
    cmake_parse_arguments(ARG "SERIAL" "LABEL" "SOURCES;LIBRARIES" ${ARGN})

    add_executable(${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/helpers/TestMain.cpp")
    target_link_libraries(${name} PRIVATE quorel_test_helpers ${ARG_LIBRARIES})
    target_compile_options(${name} PRIVATE -Wall -Wextra)

    # A program that shows windows gets an X server of its own (tests/helpers/TestMain.cpp).
    if(quorel_gui_test_helpers IN_LIST ARG_LIBRARIES)
        target_compile_definitions(${name} PRIVATE QUOREL_TEST_OWN_DISPLAY=1)
    endif()

    set(properties TIMEOUT 600 LABELS ${ARG_LABEL})
    if(ARG_SERIAL)
        list(APPEND properties RESOURCE_LOCK quorel_client_ports)
    endif()

    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES ${properties})
endfunction()
