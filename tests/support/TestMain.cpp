#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

void installTolerantXErrorHandler();

namespace
{
/** Turns a JUCE assertion (active in test builds through JUCE_LOG_ASSERTIONS) into a failure
    of the running test, so a broken framework contract cannot pass unnoticed. */
class AssertionsFailTests : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }
};
} // namespace

int main (int argc, char** argv)
{
    installTolerantXErrorHandler();
    testing::InitGoogleTest (&argc, argv);

    AssertionsFailTests logger;
    juce::Logger::setCurrentLogger (&logger);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
