# Builds the JUCE modules once, as one static library that every target of the project links.
# All JUCE definitions live on that one target and reach its consumers through it.
#
#   JUCE_MODULES_DIR   folder that holds juce_core, juce_gui_basics, ... (any JUCE 8 modules
#                      folder; the setup script fills a cache with Debian's copy)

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

if(NOT EXISTS "${JUCE_MODULES_DIR}/juce_core/juce_core.h")
    message(FATAL_ERROR "No JUCE modules in '${JUCE_MODULES_DIR}'. Run scripts/setup.sh, or point "
                        "JUCE_MODULES_DIR at a JUCE 8 modules folder.")
endif()

# JUCE 8.0.6's Linux web view has four faults that the client cannot work around from outside, so
# juce_gui_extra is compiled from a copy in the build folder with them mended:
# - The view reads its pipe to the web child process in a loop that never ends once the child is
#   gone: read() returning 0 (end of file) counts as progress. The reading thread then spins at
#   full load and the view's destructor waits for it forever, so a client whose web child died
#   (crashed, or killed together with it by "pkill") could never quit. End of file is now an
#   error like any other: the child ends, and the client stops polling the dead pipe.
# - The web child's handler of WebKit's "load-failed" signal returns nothing where WebKit expects
#   TRUE for "handled", so WebKit may load its own error page for the failed address, which then
#   reports that it finished loading. It now returns TRUE.
# - The thread that reads the web child's messages wakes every 10 ms although its pipes wake it
#   for everything it waits for: more than 1% of a core while nothing happens. It now sleeps
#   until one of them is ready.
# - The embedded window posts a call that holds a plain pointer to itself when the web view's
#   window is reconfigured; a view destroyed before the call runs is used after it was freed.
function(_quorel_mend out_text text from to)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        set(${out_text} "" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

function(_quorel_patched_gui_extra out_dir)
    set(source "${JUCE_MODULES_DIR}/juce_gui_extra")
    set(copy "${CMAKE_BINARY_DIR}/juce-patched/juce_gui_extra")
    set(browser "native/juce_WebBrowserComponent_linux.cpp")
    set(embed "native/juce_XEmbedComponent_linux.cpp")

    file(READ "${source}/${browser}" browser_text)
    file(READ "${source}/${embed}" embed_text)

    set(read_loop "            if (actual < 0)\n            {\n                if (errno == EINTR)\n                    continue;\n\n                break;\n            }")
    _quorel_mend(browser_text "${browser_text}" "${read_loop}"
        "            if (actual == 0)\n            {\n                if (responder != nullptr)\n                    responder->receiverHadError();\n\n                return;\n            }\n\n${read_loop}")
    if(browser_text)
        _quorel_mend(browser_text "${browser_text}" "    void receiverHadError() override {}"
            "    void receiverHadError() override { pfds.resize (1); }")
    endif()
    if(browser_text)
        _quorel_mend(browser_text "${browser_text}" "    static void loadFailedCallback (WebKitWebView*,"
            "    static gboolean loadFailedCallback (WebKitWebView*,")
    endif()
    if(browser_text)
        _quorel_mend(browser_text "${browser_text}" "        owner.onLoadFailed (error);\n    }"
            "        owner.onLoadFailed (error);\n        return TRUE;\n    }")
    endif()
    if(browser_text)
        _quorel_mend(browser_text "${browser_text}" "poll (&pfds.front(), static_cast<nfds_t> (pfds.size()), 10);"
            "poll (&pfds.front(), static_cast<nfds_t> (pfds.size()), -1);")
    endif()
    _quorel_mend(embed_text "${embed_text}"
        "MessageManager::callAsync ([this] {componentMovedOrResized (owner, true, true);});"
        "MessageManager::callAsync ([this, alive = Component::SafePointer<Component> (&owner)] { if (alive != nullptr) componentMovedOrResized (owner, true, true); });")

    if(NOT browser_text OR NOT embed_text)
        message(WARNING "This JUCE's Linux web view differs from 8.0.6; it is compiled unchanged.")
        set(${out_dir} "${source}" PARENT_SCOPE)
        return()
    endif()

    # Unchanged files keep their time stamps and mended ones are only rewritten when they
    # change, so a second configure rebuilds nothing.
    file(COPY "${source}/" DESTINATION "${copy}"
        PATTERN "juce_WebBrowserComponent_linux.cpp" EXCLUDE
        PATTERN "juce_XEmbedComponent_linux.cpp" EXCLUDE)
    foreach(mended browser embed)
        file(WRITE "${copy}/${${mended}}.mended" "${${mended}_text}")
        file(COPY_FILE "${copy}/${${mended}}.mended" "${copy}/${${mended}}" ONLY_IF_DIFFERENT)
        file(REMOVE "${copy}/${${mended}}.mended")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}/${${mended}}")
    endforeach()
    set(${out_dir} "${copy}" PARENT_SCOPE)
endfunction()

# quorel_add_juce_library(<target> MODULES <module>...)
# The unity sources of each module become one static library. On Apple platforms the modules'
# Objective-C++ variants are compiled instead.
function(quorel_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})

    set(sources)
    foreach(module IN LISTS ARG_MODULES)
        set(dir "${JUCE_MODULES_DIR}/${module}")
        if(module STREQUAL "juce_gui_extra" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
            _quorel_patched_gui_extra(dir)
        endif()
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
    target_include_directories(${target} SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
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
        endif()
    endif()
endfunction()
