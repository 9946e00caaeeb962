# cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<root> -P cmake/CheckFormat.cmake
# Fails when any of the project's C++ files differs from what clang-format makes of it with the
# root's .clang-format, naming each such file. scripts/format.sh formats them.
file (GLOB_RECURSE files
    "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
    "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h"
    "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h")

if (NOT CLANG_FORMAT)
    message (FATAL_ERROR "clang-format was not found (scripts/setup.sh installs it)")
endif()

set (unformatted "")

foreach (file ${files})
    execute_process (COMMAND "${CLANG_FORMAT}" --dry-run --Werror "${file}"
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)

    if (NOT result EQUAL 0)
        file (RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
        list (APPEND unformatted "${relative}")
    endif()
endforeach()

if (unformatted)
    list (JOIN unformatted "\n  " listing)
    message (FATAL_ERROR "Not formatted as .clang-format says (run scripts/format.sh):\n  ${listing}")
endif()

list (LENGTH files count)
message (STATUS "${count} files formatted as .clang-format says")
