#include "HostTestSupport.h"

#include <gtest/gtest.h>

void installTolerantXErrorHandler();

int main (int argc, char** argv)
{
    installTolerantXErrorHandler();

    // The single-instance tests start this program again as a second process.
    if (argc >= 2 && juce::String (argv[1]).startsWith ("--child-"))
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return hosttest::runChildMode (argv[1], argc >= 3 ? argv[2] : "");
    }

    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
