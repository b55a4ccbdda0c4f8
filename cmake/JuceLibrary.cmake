# Builds the JUCE modules once, as one static library that every target of the project links.
# All JUCE definitions live on that one target and reach its consumers through it.
#
#   JUCE_MODULES_DIR   folder that holds juce_core, juce_gui_basics, ... of JUCE 8.0.6, the
#                      version the mends are made for (the setup script fills a cache with
#                      Debian's copy)

set(JUCE_MODULES_DIR "" CACHE PATH "Folder holding the JUCE 8 modules (juce_core, juce_events, ...)")

if(NOT JUCE_MODULES_DIR)
    if(DEFINED ENV{QUOREL_CACHE_DIR})
        set(_quorel_cache "$ENV{QUOREL_CACHE_DIR}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(_quorel_cache "$ENV{XDG_CACHE_HOME}/quorel-client")
    else()
        set(_quorel_cache "$ENV{HOME}/.cache/quorel-client")
    endif()
    set(JUCE_MODULES_DIR "${_quorel_cache}/juce/usr/share/juce/modules" CACHE PATH "" FORCE)
endif()

# The mends in cmake/juce-patches are made for exactly this JUCE.
set(QUOREL_JUCE_VERSION 8.0.6)

if(NOT EXISTS "${JUCE_MODULES_DIR}/juce_core/juce_core.h")
    message(FATAL_ERROR "No JUCE modules in '${JUCE_MODULES_DIR}'. Run scripts/setup.sh, or point "
                        "JUCE_MODULES_DIR at a JUCE ${QUOREL_JUCE_VERSION} modules folder.")
endif()

file(STRINGS "${JUCE_MODULES_DIR}/juce_core/system/juce_StandardHeader.h" _juce_version_lines
     REGEX "^#define JUCE_(MAJOR_VERSION|MINOR_VERSION|BUILDNUMBER) +[0-9]+")
string(REGEX REPLACE "[^;]*JUCE_MAJOR_VERSION +([0-9]+)[^;]*;[^;]*JUCE_MINOR_VERSION +([0-9]+)[^;]*;[^;]*JUCE_BUILDNUMBER +([0-9]+).*"
       "\\1.\\2.\\3" _juce_found_version "${_juce_version_lines}")
if(NOT _juce_found_version STREQUAL QUOREL_JUCE_VERSION)
    message(FATAL_ERROR "The JUCE modules in '${JUCE_MODULES_DIR}' are version '${_juce_found_version}'; the "
                        "client's mends of the framework (cmake/juce-patches) are made for JUCE "
                        "${QUOREL_JUCE_VERSION} and are checked against no other. Point JUCE_MODULES_DIR at JUCE "
                        "${QUOREL_JUCE_VERSION}, or move the mends to the new version first (scripts/juce-patches.sh).")
endif()

# The modules are compiled and included from a copy in the build folder, with the mends in
# cmake/juce-patches applied. Each patch says at its top what it mends and why. A patch that no
# longer applies (another JUCE) stops the configuration: the client depends on every mend.
find_program(QUOREL_PATCH_PROGRAM patch REQUIRED)

function(_quorel_patched_modules out_dir)
    set(copy "${CMAKE_BINARY_DIR}/juce/modules")
    set(stage "${CMAKE_BINARY_DIR}/juce/stage")
    file(GLOB patches "${PROJECT_SOURCE_DIR}/cmake/juce-patches/*.patch")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    # The files that each patch changes, relative to the modules folder. A patch is applied when
    # every module that it changes is built.
    set(applied)
    set(touched)
    foreach(patch IN LISTS patches)
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
        set(files)
        set(wanted TRUE)
        foreach(target IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" file "${target}")
            string(REGEX REPLACE "/.*$" "" module "${file}")
            if(NOT module IN_LIST ARGN)
                set(wanted FALSE)
            endif()
            list(APPEND files "${file}")
        endforeach()
        if(wanted)
            list(APPEND applied "${patch}")
            list(APPEND touched ${files})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES touched)

    # Unchanged files keep their time stamps, and mended ones are only rewritten when they change,
    # so a second configure rebuilds nothing.
    set(excluded)
    foreach(file IN LISTS touched)
        string(REGEX REPLACE "([.+])" "\\\\\\1" escaped "${file}")
        list(APPEND excluded REGEX "/${escaped}$" EXCLUDE)
    endforeach()
    foreach(module IN LISTS ARGN)
        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${copy}" ${excluded})
    endforeach()

    # The framework's files have Windows line ends; the patches are written against plain ones.
    file(REMOVE_RECURSE "${stage}")
    foreach(file IN LISTS touched)
        file(READ "${JUCE_MODULES_DIR}/${file}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        file(WRITE "${stage}/${file}" "${text}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${JUCE_MODULES_DIR}/${file}")
    endforeach()
    foreach(patch IN LISTS applied)
        execute_process(COMMAND "${QUOREL_PATCH_PROGRAM}" -p1 --batch --forward --no-backup-if-mismatch -d "${stage}" -i "${patch}"
                        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(failed)
            message(FATAL_ERROR "${patch} does not apply to the JUCE modules in ${JUCE_MODULES_DIR} "
                                "(the mends are written for JUCE ${QUOREL_JUCE_VERSION}):\n${output}")
        endif()
    endforeach()
    foreach(file IN LISTS touched)
        file(COPY_FILE "${stage}/${file}" "${copy}/${file}" ONLY_IF_DIFFERENT)
    endforeach()

    set(${out_dir} "${copy}" PARENT_SCOPE)
endfunction()

# quorel_add_juce_library(<target> MODULES <module>...)
# The unity sources of each module become one static library. On Apple platforms the modules'
# Objective-C++ variants are compiled instead.
function(quorel_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})

    _quorel_patched_modules(modules_dir ${ARG_MODULES})

    set(sources)
    foreach(module IN LISTS ARG_MODULES)
        set(dir "${modules_dir}/${module}")
        set(units "${module}")
        if(module STREQUAL "juce_core")
            list(APPEND units juce_core_CompilationTime)
        elseif(module STREQUAL "juce_graphics")
            list(APPEND units juce_graphics_Harfbuzz)
            list(APPEND sources "${dir}/juce_graphics_Sheenbidi.c")
        endif()
        foreach(unit IN LISTS units)
            if(APPLE AND EXISTS "${dir}/${unit}.mm")
                list(APPEND sources "${dir}/${unit}.mm")
            else()
                list(APPEND sources "${dir}/${unit}.cpp")
            endif()
        endforeach()
    endforeach()

    add_library(${target} STATIC ${sources})
    target_include_directories(${target} SYSTEM PUBLIC "${modules_dir}")
    target_compile_features(${target} PUBLIC cxx_std_17)
    # Third-party code: its warnings are not ours to fix.
    target_compile_options(${target} PRIVATE -w)

    target_compile_definitions(${target} PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=1)
    foreach(module IN LISTS ARG_MODULES)
        target_compile_definitions(${target} PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    if(QUOREL_LOG_ASSERTIONS)
        # Failed jasserts reach the logger, where the test runner turns them into test failures.
        target_compile_definitions(${target} PUBLIC JUCE_LOG_ASSERTIONS=1)
    endif()

    find_package(Threads REQUIRED)
    target_link_libraries(${target} PUBLIC Threads::Threads ${CMAKE_DL_LIBS})

    if(APPLE)
        target_link_libraries(${target} PUBLIC
            "-framework Cocoa" "-framework IOKit" "-framework QuartzCore" "-framework Security"
            "-framework WebKit" "-framework CoreText" "-framework Metal" "-framework MetalKit"
            "-framework Accelerate" "-framework UniformTypeIdentifiers")
    elseif(UNIX)
        find_package(PkgConfig REQUIRED)
        set(packages)
        if("juce_graphics" IN_LIST ARG_MODULES)
            list(APPEND packages freetype2 fontconfig libpng libjpeg)
        endif()
        if("juce_gui_basics" IN_LIST ARG_MODULES)
            list(APPEND packages x11 xext xrandr xinerama xcursor)
        endif()
        list(APPEND packages zlib)
        pkg_check_modules(JUCE_DEPS REQUIRED IMPORTED_TARGET ${packages})
        target_link_libraries(${target} PUBLIC PkgConfig::JUCE_DEPS rt)
        if("juce_gui_extra" IN_LIST ARG_MODULES)
            # The web view's child process opens GTK and WebKit at run time; the library only
            # needs their headers, and the client does not load GTK itself.
            pkg_check_modules(JUCE_WEB REQUIRED gtk+-3.0 webkit2gtk-4.1)
            target_include_directories(${target} SYSTEM PRIVATE ${JUCE_WEB_INCLUDE_DIRS})

            # The web view's Linux part is the project's own (src/platform/linux): the framework
            # compiles the project's file in place of its own.
            target_compile_definitions(${target} PRIVATE
                JUCE_WEB_BROWSER_PLATFORM_FILE="${PROJECT_SOURCE_DIR}/src/platform/linux/FrameworkWebViewPlatform.cpp")
        endif()
    endif()
endfunction()
