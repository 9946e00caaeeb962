# A warm ccache makes a fresh build folder cheap; it is optional.
find_program (SONVEL_CCACHE ccache)

if (SONVEL_CCACHE)
    set (CMAKE_C_COMPILER_LAUNCHER "${SONVEL_CCACHE}")
    set (CMAKE_CXX_COMPILER_LAUNCHER "${SONVEL_CCACHE}")
endif()
