# Sanitizer and fuzzing instrumentation for every target, JUCE's own code included, so that a
# fault anywhere in the process is caught where it happens. Included before any target exists.
#
# SONVEL_SANITIZER_ENVIRONMENT holds the runtime options every test runs with: stop at the
# first report, and the checked-in suppressions for framework and system-library noise.

set (SONVEL_SANITIZER_ENVIRONMENT "")

if (SONVEL_SANITIZE)
    add_compile_options (-fsanitize=${SONVEL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options (-fsanitize=${SONVEL_SANITIZE})

    set (supp "${CMAKE_CURRENT_SOURCE_DIR}/tests/sanitizers")
    list (APPEND SONVEL_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_init_order=1:check_initialization_order=1"
        "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${supp}/ubsan.supp"
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${supp}/tsan.supp")
endif()

if (SONVEL_BUILD_FUZZERS)
    if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message (FATAL_ERROR "SONVEL_BUILD_FUZZERS needs clang (libFuzzer)")
    endif()

    # Coverage feedback for the fuzzer in every object; only the fuzz targets link libFuzzer.
    add_compile_options (-fsanitize=fuzzer-no-link)
endif()
