# vivivodod_layer(<target> SOURCES <files...> LINKS <libs...>)
# One static library per source folder, from the files it names. Its headers
# are found from the project's root ("platform/system/FileServices.h").
function(vivivodod_layer target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
