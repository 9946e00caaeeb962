# sonvel_add_layer (<name> [USES <layers...>])
# One folder of src/ as a static library of its own, so that the direction of dependencies is
# checked by the compiler rather than by review: a layer's sources see only the headers of the
# layers it declares (plus its own), through an include folder in the build tree that links
# to exactly those folders of src/. An #include of any other layer's header does not build.
#
# JUCE itself stays compiled once, in the shared-code target Sonvel: a layer takes Sonvel's
# JUCE configuration (definitions, options, module include folders) without linking the JUCE
# modules, which would compile them again in every layer. Sonvel links the layers and each
# layer links back to Sonvel for the JUCE symbols; the linker resolves that cycle of static
# libraries by repeating it (LINK_INTERFACE_MULTIPLICITY on Sonvel).
#
# Sources are found by glob at build time, so new files in a folder join its layer.
function (sonvel_add_layer name)
    cmake_parse_arguments (ARG "" "" "USES" ${ARGN})
    set (src "${CMAKE_CURRENT_SOURCE_DIR}/src")

    file (GLOB_RECURSE sources CONFIGURE_DEPENDS "${src}/${name}/*.cpp" "${src}/${name}/*.h")

    set (visible "${CMAKE_BINARY_DIR}/layer-includes/${name}")
    file (REMOVE_RECURSE "${visible}")
    file (MAKE_DIRECTORY "${visible}")

    foreach (layer ${name} ${ARG_USES})
        file (CREATE_LINK "${src}/${layer}" "${visible}/${layer}" SYMBOLIC)
    endforeach()

    sonvel_add_walled_library (sonvel_${name} "${visible}" ${sources})

    foreach (layer ${ARG_USES})
        target_link_libraries (sonvel_${name} PUBLIC sonvel_${layer})
    endforeach()
endfunction()

# sonvel_add_room (<room> [ROOMS <rooms...>])
# The window's code is the editor layer, and inside it each room of src/editor is a static
# library of its own under the same rule, one level down: a room sees its own headers, the
# rooms it declares and every model layer (engine, curve, storage, export), and nothing else
# of src/editor. The library is sonvel_editor_<room>; the editor layer is the window room with
# everything it builds on.
function (sonvel_add_room name)
    cmake_parse_arguments (ARG "" "" "ROOMS" ${ARGN})
    set (src "${CMAKE_CURRENT_SOURCE_DIR}/src")

    file (GLOB_RECURSE sources CONFIGURE_DEPENDS "${src}/editor/${name}/*.cpp" "${src}/editor/${name}/*.h")

    set (visible "${CMAKE_BINARY_DIR}/layer-includes/editor-${name}")
    file (REMOVE_RECURSE "${visible}")
    file (MAKE_DIRECTORY "${visible}/editor")

    foreach (room ${name} ${ARG_ROOMS})
        file (CREATE_LINK "${src}/editor/${room}" "${visible}/editor/${room}" SYMBOLIC)
    endforeach()

    foreach (layer export storage curve engine)
        file (CREATE_LINK "${src}/${layer}" "${visible}/${layer}" SYMBOLIC)
    endforeach()

    sonvel_add_walled_library (sonvel_editor_${name} "${visible}" ${sources})

    foreach (room ${ARG_ROOMS})
        target_link_libraries (sonvel_editor_${name} PUBLIC sonvel_editor_${room})
    endforeach()

    target_link_libraries (sonvel_editor_${name} PUBLIC sonvel_export sonvel_storage sonvel_curve sonvel_engine)
endfunction()

# A static library of `sources` that includes our headers only through `visible`, with
# Sonvel's JUCE configuration and a link back to Sonvel for the JUCE symbols.
function (sonvel_add_walled_library target visible)
    set (src "${CMAKE_CURRENT_SOURCE_DIR}/src")
    add_library (${target} STATIC ${ARGN})
    set_target_properties (${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)

    target_include_directories (${target} PRIVATE
        "${visible}"
        "$<FILTER:$<TARGET_PROPERTY:Sonvel,INCLUDE_DIRECTORIES>,EXCLUDE,^${src}$>")
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Sonvel,COMPILE_DEFINITIONS>)
    target_compile_options (${target} PRIVATE $<TARGET_PROPERTY:Sonvel,COMPILE_OPTIONS>)
    target_link_libraries (${target} INTERFACE $<LINK_ONLY:Sonvel>)
endfunction()
