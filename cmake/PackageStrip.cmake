# Run by CPack on the staged files, before it builds the package: the program is stripped as
# Debian's own packages are (dh_strip). CPack's stripping leaves the .comment and .note sections,
# the names of the compilers and tools that built it, which take room and serve nothing
# (lintian: binary-has-unneeded-section).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/quorel-client")

if(NOT programs)
    message(FATAL_ERROR "no quorel-client among the staged files in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_QUOREL_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not strip ${program}")
    endif()
endforeach()
