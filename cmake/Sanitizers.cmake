# Sanitizer and fuzzer builds instrument everything, JUCE included, so each lives in its own
# build folder.
if(QUOREL_SANITIZE STREQUAL "address")
    set(_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(QUOREL_SANITIZE STREQUAL "thread")
    set(_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT QUOREL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QUOREL_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(QUOREL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz targets need clang (libFuzzer)")
    endif()
    list(APPEND _flags -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
endif()

if(_flags)
    add_compile_options(${_flags})
    add_link_options(${_flags})
endif()
