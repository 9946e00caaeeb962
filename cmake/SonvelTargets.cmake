# sonvel_link_shared_code (<target>)
# Gives an executable the plug-in's own code and the JUCE modules compiled into it, the
# same way JUCE links its plug-in wrappers: the module headers are re-exported from the
# shared-code target rather than linking the modules again (which would compile JUCE twice).
function (sonvel_link_shared_code target)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Sonvel,INCLUDE_DIRECTORIES>)
    target_link_libraries (${target} PRIVATE Sonvel)
endfunction()
