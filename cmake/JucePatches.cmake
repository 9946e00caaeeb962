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

find_program (SONVEL_PATCH_PROGRAM patch REQUIRED)

get_target_property (sonvel_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set (sonvel_client_original "${sonvel_juce_modules}/juce_audio_plugin_client")
set (sonvel_patched_modules "${CMAKE_BINARY_DIR}/juce-patched")
set (sonvel_client_patched "${sonvel_patched_modules}/juce_audio_plugin_client")
set (sonvel_juce_patches "${CMAKE_CURRENT_SOURCE_DIR}/cmake/juce-patches/vst3-unregister-one-run-loop.patch")

# A fresh copy at every configure, so an edited patch or a JUCE update is never applied twice
# or over a stale tree.
file (REMOVE_RECURSE "${sonvel_client_patched}")
file (COPY "${sonvel_client_original}" DESTINATION "${sonvel_patched_modules}")

foreach (patch_file ${sonvel_juce_patches})
    execute_process (
        COMMAND "${SONVEL_PATCH_PROGRAM}" --batch --forward --binary --silent -p1 -d "${sonvel_client_patched}" -i "${patch_file}"
        RESULT_VARIABLE patch_result
        OUTPUT_VARIABLE patch_output
        ERROR_VARIABLE patch_output)

    if (NOT patch_result EQUAL 0)
        message (FATAL_ERROR "JUCE patch ${patch_file} does not apply to ${sonvel_client_original}:\n${patch_output}")
    endif()
endforeach()

set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sonvel_juce_patches})

# Every header of the copy that no patch changes becomes a forwarder to the system's own file.
# The copy's sources include its headers by relative paths, other code includes the system's;
# JUCE's headers guard with #pragma once, which clang applies per file, so two identical
# copies of one header in one translation unit were both read (g++ merges identical files,
# clang reports a redefinition). With forwarders there is one file of each.
set (sonvel_patched_files "")

foreach (patch_file ${sonvel_juce_patches})
    file (STRINGS "${patch_file}" patched_lines REGEX "^\\+\\+\\+ b/")

    foreach (line ${patched_lines})
        string (REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" patched_path "${line}")
        list (APPEND sonvel_patched_files "${patched_path}")
    endforeach()
endforeach()

file (GLOB_RECURSE sonvel_copied_headers RELATIVE "${sonvel_client_patched}" "${sonvel_client_patched}/*.h")

foreach (header ${sonvel_copied_headers})
    if (NOT header IN_LIST sonvel_patched_files)
        file (WRITE "${sonvel_client_patched}/${header}" "#include \"${sonvel_client_original}/${header}\"\n")
    endif()
endforeach()

# The VST3 wrapper target compiles the patched copy in place of the original; the copy's
# relative includes stay inside the copy, and everything else still comes from the system.
get_target_property (sonvel_vst3_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list (TRANSFORM sonvel_vst3_sources REPLACE "^${sonvel_client_original}/" "${sonvel_client_patched}/")
set_property (TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sonvel_vst3_sources}")

if (NOT sonvel_vst3_sources MATCHES "juce-patched/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
    message (FATAL_ERROR "the VST3 wrapper's source was not redirected to the patched copy: ${sonvel_vst3_sources}")
endif()
