# quorel_add_test_program(<name> SOURCES <file>... [LIBRARIES <lib>...] [SERIAL])
# A GoogleTest program that starts through the framework's application start-up (see
# tests/helpers/TestMain.cpp). Its tests are listed when CTest runs, under the test display.
# SERIAL tests share the client's fixed ports or the display's focus and never run together.
include(GoogleTest)

function(quorel_add_test_program name)
    cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBRARIES" ${ARGN})

    add_executable(${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/helpers/TestMain.cpp")
    target_link_libraries(${name} PRIVATE quorel_test_helpers ${ARG_LIBRARIES})
    target_compile_options(${name} PRIVATE -Wall -Wextra)

    set(properties TIMEOUT 600)
    if(ARG_SERIAL)
        list(APPEND properties RESOURCE_LOCK quorel_client_ports)
    endif()

    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES ${properties})
endfunction()
