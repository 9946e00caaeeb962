# Run after JUCE's LV2 helper has written the bundle's Turtle files (a POST_BUILD step of
# Sonvel_LV2): puts the plug-in's version where LV2 hosts read it.
#   cmake -DBUNDLE=<Sonvel.lv2 folder> -DURI=<plug-in URI> -DVERSION=<major.minor.patch> -P Lv2BundleVersion.cmake
#
# LV2 versions have no major number (the URI is the major version) and give a meaning to the
# other two: an odd minor or micro version, or minor version 0, marks a development build that
# hosts should not offer by default. JUCE 7.0.5 writes the last two parts of the version into
# dsp.ttl only, so 1.0.0 became 0.0, a development build, and manifest.ttl, where hosts look
# for the version without reading the whole description (the LV2 core says it must be there),
# had none. Here the version maps to minor 2 x (100 x major + minor) and micro 2 x patch:
# even, never 0, and growing with every release (1.0.0 is 200.0, 1.2.3 is 204.6).
cmake_minimum_required (VERSION 3.22)

string (REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" matched "${VERSION}")

if (NOT matched)
    message (FATAL_ERROR "Lv2BundleVersion: the version ${VERSION} is not major.minor.patch")
endif()

math (EXPR minor_version "2 * (100 * ${CMAKE_MATCH_1} + ${CMAKE_MATCH_2})")
math (EXPR micro_version "2 * ${CMAKE_MATCH_3}")

set (description "${BUNDLE}/dsp.ttl")
set (manifest "${BUNDLE}/manifest.ttl")

foreach (file "${description}" "${manifest}")
    if (NOT EXISTS "${file}")
        message (FATAL_ERROR "Lv2BundleVersion: ${file} is missing")
    endif()
endforeach()

file (READ "${description}" text)
string (REGEX REPLACE "lv2:minorVersion [0-9]+ ;" "lv2:minorVersion ${minor_version} ;" text "${text}")
string (REGEX REPLACE "lv2:microVersion [0-9]+ ;" "lv2:microVersion ${micro_version} ;" text "${text}")
file (WRITE "${description}" "${text}")

# The plug-in's entry in the manifest: its URI, then its statements up to the closing " .".
file (READ "${manifest}" text)
string (FIND "${text}" "<${URI}>\n" entry)

if (entry EQUAL -1)
    message (FATAL_ERROR "Lv2BundleVersion: no entry for <${URI}> in ${manifest}")
endif()

string (SUBSTRING "${text}" ${entry} -1 rest)
string (FIND "${rest}" " .\n" entry_end)
string (SUBSTRING "${rest}" 0 ${entry_end} statements)
string (REGEX REPLACE "\n\tlv2:(minor|micro)Version [0-9]+ ;" "" statements "${statements}")
string (REPLACE "\n\tlv2:binary " "\n\tlv2:minorVersion ${minor_version} ;\n\tlv2:microVersion ${micro_version} ;\n\tlv2:binary " versioned "${statements}")

if (versioned STREQUAL statements)
    message (FATAL_ERROR "Lv2BundleVersion: the entry for <${URI}> in ${manifest} has no lv2:binary")
endif()

string (SUBSTRING "${text}" 0 ${entry} before)
math (EXPR after_start "${entry} + ${entry_end}")
string (SUBSTRING "${text}" ${after_start} -1 after)
file (WRITE "${manifest}" "${before}${versioned}${after}")
