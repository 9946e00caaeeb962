# Fixes to JUCE's own sources, kept as patches in cmake/juce-patches and applied at configure
# time to a copy of the module in the build tree; the system's JUCE is never touched. Each
# patch says why it is needed in the list below. Included after find_package (JUCE).
#
# vst3-unregister-one-run-loop.patch: JUCE 7.0.5's VST3 wrapper on Linux keeps the run loop of
# every open editor in a std::multiset, and a closing editor removes its entry with
# hostRunLoops.erase (runLoop), which removes every entry of that run loop. Hosts hand one run
# loop to all editors, so closing one instance's window detached the others: their timers, X
# events and repaints stopped, and a muted instance never took over (JUCE fixed it later by
# erasing one element). The patch erases one registration.
#
# linux-embedded-window-own-parent-position.patch: JUCE 7.0.5's X11 code keeps one screen
# position for the parent of every embedded window of the process (XWindowSystem's
# parentScreenPosition, written whenever any embedded window reads its bounds: on a configure,
# a button release, the pointer entering it). Each window's place on screen adds that one
# position, so with two instances in two host frames, the pointer crossing the first one's
# window moved the second one, as the framework saw it, over the first: its dialogs and menus
# opened over the other instance. The patch keeps each window's own parent position. JUCE 8
# still has the single position.

find_program (SONVEL_PATCH_PROGRAM patch REQUIRED)

set (sonvel_patched_modules "${CMAKE_BINARY_DIR}/juce-patched")

# Copies `module` into the build tree, applies the patches, and makes `target` (the interface
# target that compiles the module's sources) compile the copy in place of the original;
# `redirected_source` is a source of the copy that must then be in the target's list.
function (sonvel_patch_juce_module module target redirected_source)
    set (patch_files ${ARGN})
    get_target_property (modules_folder juce::${module} INTERFACE_JUCE_MODULE_PATH)
    set (original "${modules_folder}/${module}")
    set (patched "${sonvel_patched_modules}/${module}")

    # A fresh copy at every configure, so an edited patch or a JUCE update is never applied
    # twice or over a stale tree.
    file (REMOVE_RECURSE "${patched}")
    file (COPY "${original}" DESTINATION "${sonvel_patched_modules}")

    foreach (patch_file ${patch_files})
        execute_process (
            COMMAND "${SONVEL_PATCH_PROGRAM}" --batch --forward --binary --silent -p1 -d "${patched}" -i "${patch_file}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)

        if (NOT patch_result EQUAL 0)
            message (FATAL_ERROR "JUCE patch ${patch_file} does not apply to ${original}:\n${patch_output}")
        endif()
    endforeach()

    set_property (DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_files})

    # Every header of the copy that no patch changes becomes a forwarder to the system's own
    # file. The copy's sources include its headers by relative paths, other code includes the
    # system's; JUCE's headers guard with #pragma once, which clang applies per file, so two
    # identical copies of one header in one translation unit were both read (g++ merges
    # identical files, clang reports a redefinition). With forwarders there is one file of each.
    set (patched_files "")

    foreach (patch_file ${patch_files})
        file (STRINGS "${patch_file}" patched_lines REGEX "^\\+\\+\\+ b/")

        foreach (line ${patched_lines})
            string (REGEX REPLACE "^\\+\\+\\+ b/([^\t\r ]+).*$" "\\1" patched_path "${line}")
            list (APPEND patched_files "${patched_path}")
        endforeach()
    endforeach()

    file (GLOB_RECURSE copied_headers RELATIVE "${patched}" "${patched}/*.h")

    foreach (header ${copied_headers})
        if (NOT header IN_LIST patched_files)
            file (WRITE "${patched}/${header}" "#include \"${original}/${header}\"\n")
        endif()
    endforeach()

    # The copy's relative includes stay inside the copy, and everything else still comes from
    # the system.
    get_target_property (sources ${target} INTERFACE_SOURCES)
    list (TRANSFORM sources REPLACE "^${original}/" "${patched}/")
    set_property (TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")

    if (NOT sources MATCHES "juce-patched/${module}/${redirected_source}")
        message (FATAL_ERROR "${target} was not redirected to the patched copy of ${module}: ${sources}")
    endif()
endfunction()

set (sonvel_juce_patch_folder "${CMAKE_CURRENT_SOURCE_DIR}/cmake/juce-patches")

# The VST3 wrapper target compiles the patched plug-in client.
sonvel_patch_juce_module (juce_audio_plugin_client juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST3.cpp
                          "${sonvel_juce_patch_folder}/vst3-unregister-one-run-loop.patch")

# Every target that links the GUI module (the plug-in's shared code, so every format and test,
# and the host test programs) compiles the patched one.
sonvel_patch_juce_module (juce_gui_basics juce_gui_basics juce_gui_basics.cpp
                          "${sonvel_juce_patch_folder}/linux-embedded-window-own-parent-position.patch")
