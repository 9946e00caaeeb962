# Sourced by scripts/test.sh and scripts/tsan.sh: configures a clang build of the whole project
# with tests, at -O1 with line tables so sanitizer reports point at source lines. Warnings stay
# warnings here: clang's set differs from g++'s, which the normal build holds to -Werror.
#   configure_clang_build <build folder> [more cmake arguments...]
configure_clang_build() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" \
        -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
        -DSONVEL_BUILD_TESTS=ON \
        -DSONVEL_LOG_ASSERTIONS=ON \
        -DSONVEL_WARNINGS_AS_ERRORS=OFF \
        "$@"
}
