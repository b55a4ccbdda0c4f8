# Debian's hardening flags for every build of the project, as dpkg-buildflags gives them for a
# package built with every hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): stack
# protection, format checks, read-only relocations bound at start (-z relro -z now) and, where the
# build is optimised and not instrumented by a sanitizer, fortified library calls
# (_FORTIFY_SOURCE, which needs optimisation and hides what the sanitizers look for). Only the
# hardening flags are taken: optimisation, debug information and paths stay the build type's.
# Where dpkg-buildflags is missing (another system), nothing is added.

find_program(QUOREL_DPKG_BUILDFLAGS dpkg-buildflags)

if(NOT QUOREL_DPKG_BUILDFLAGS)
    return()
endif()

function(_quorel_buildflags variable out)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "${QUOREL_DPKG_BUILDFLAGS}" --get ${variable}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

_quorel_buildflags(CPPFLAGS cppflags)
_quorel_buildflags(CXXFLAGS cxxflags)
_quorel_buildflags(LDFLAGS ldflags)

set(_quorel_hardening_compile)
foreach(flag IN LISTS cppflags cxxflags)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
        if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND QUOREL_SANITIZE STREQUAL "" AND NOT QUOREL_FUZZ)
            list(APPEND _quorel_hardening_compile "${flag}")
        endif()
    elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)" OR flag MATCHES "^-W(format|error=format)")
        list(APPEND _quorel_hardening_compile "${flag}")
    endif()
endforeach()

set(_quorel_hardening_link)
foreach(flag IN LISTS ldflags)
    if(flag MATCHES "^-Wl,-z,")
        list(APPEND _quorel_hardening_link "${flag}")
    endif()
endforeach()

add_compile_options(${_quorel_hardening_compile})
add_link_options(${_quorel_hardening_link})
message(STATUS "Hardening (dpkg-buildflags): ${_quorel_hardening_compile} ${_quorel_hardening_link}")
