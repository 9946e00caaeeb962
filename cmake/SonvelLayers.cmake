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
    add_library (sonvel_${name} STATIC ${sources})
    set_target_properties (sonvel_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)

    set (visible "${CMAKE_BINARY_DIR}/layer-includes/${name}")
    file (REMOVE_RECURSE "${visible}")
    file (MAKE_DIRECTORY "${visible}")

    foreach (layer ${name} ${ARG_USES})
        file (CREATE_LINK "${src}/${layer}" "${visible}/${layer}" SYMBOLIC)
    endforeach()

    target_include_directories (sonvel_${name} PRIVATE
        "${visible}"
        "$<FILTER:$<TARGET_PROPERTY:Sonvel,INCLUDE_DIRECTORIES>,EXCLUDE,^${src}$>")
    target_compile_definitions (sonvel_${name} PRIVATE $<TARGET_PROPERTY:Sonvel,COMPILE_DEFINITIONS>)
    target_compile_options (sonvel_${name} PRIVATE $<TARGET_PROPERTY:Sonvel,COMPILE_OPTIONS>)

    foreach (layer ${ARG_USES})
        target_link_libraries (sonvel_${name} PUBLIC sonvel_${layer})
    endforeach()

    target_link_libraries (sonvel_${name} INTERFACE $<LINK_ONLY:Sonvel>)
endfunction()
