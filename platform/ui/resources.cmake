# veltra_embed_resources(<target> NAME <module name> SOURCE <file.vrc>)
# Compiles a resource module into <target>: the text and every BITMAP and ICON file it names (paths
# relative to the .vrc) become byte arrays of a generated source, registered under NAME, so that
# ui::ResourceModule::Embedded(NAME) finds them. Add it to the executable itself (not to a static
# library, whose unreferenced objects the linker drops).
set(VELTRA_UI_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_resources.cmake CACHE INTERNAL "")

function(veltra_embed_resources target)
    cmake_parse_arguments(ARG "" "NAME;SOURCE" "" ${ARGN})
    # Tests are not built in every build (fuzz, thread sanitizer): nothing to embed into then.
    if(NOT TARGET ${target})
        return()
    endif()
    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    get_filename_component(folder ${source} DIRECTORY)
    file(STRINGS ${source} image_lines REGEX "^[ \t]*(BITMAP|ICON)[ \t]+[0-9]+[ \t]+\"")
    set(depends ${source})
    foreach(line IN LISTS image_lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" file_name "${line}")
        list(APPEND depends ${folder}/${file_name})
    endforeach()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_resources.cpp)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${out} -DNAME=${ARG_NAME}
            -P ${VELTRA_UI_EMBED_SCRIPT}
        DEPENDS ${depends} ${VELTRA_UI_EMBED_SCRIPT}
        COMMENT "Embedding resource module ${ARG_NAME}")
    target_sources(${target} PRIVATE ${out})
endfunction()
