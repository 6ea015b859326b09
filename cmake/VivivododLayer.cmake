# vivivodod_layer(<target> LINKS <libs...>)
# One static library per source folder, from every .cpp in it. An empty folder
# gives an interface library so that the layers above can link it already.
function(vivivodod_layer target)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(compiled)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_LINKS})
        target_compile_options(${target} PRIVATE -Wall -Wextra)
        vivivodod_rerun_moc_on_new_files(${target} "${sources}")
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    endif()
endfunction()

# The moc step of a target only looks again at its files when one it already
# knows changes; a file that the glob finds anew would go unseen until a clean
# build. When the folder's files differ from the last configure, its stamp is
# removed so that the step runs once more.
function(vivivodod_rerun_moc_on_new_files target sources)
    set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${listing})
        file(READ ${listing} previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        file(WRITE ${listing} "${sources}")
    endif()
endfunction()
