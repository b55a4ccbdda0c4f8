# Run by CPack on the staged files, before it builds the package: the programs (the client and its
# web child) are stripped as Debian's own packages are (dh_strip). CPack's stripping leaves the
# .comment and .note sections, the names of the compilers and tools that built them, which take
# room and serve nothing (lintian: binary-has-unneeded-section).
file(GLOB_RECURSE client "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/quorel-client")
file(GLOB_RECURSE webChild "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/lib/quorel-client/quorel-client-web")

if(NOT client OR NOT webChild)
    message(FATAL_ERROR "no quorel-client or quorel-client-web among the staged files in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

set(programs ${client} ${webChild})

foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_QUOREL_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not strip ${program}")
    endif()
endforeach()
