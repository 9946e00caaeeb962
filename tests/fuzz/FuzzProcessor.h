#pragma once

#include "FuzzSupport.h"

#include "engine/ZadaruzorOvovadidedAudioProcessor.h"
#include "storage/PreferenceStore.h"

namespace fuzzsupport
{
/** One prepared processor for the whole run (only one instance on a machine may process),
    put back to its fresh state before every input so inputs stay independent. */
class FuzzProcessor
{
public:
    FuzzProcessor()
    {
        // The same noise on every run, so a run's coverage, and so its inputs, repeat.
        processor.getNoiseGeneratorForTesting().setSeed (1);
        processor.prepareToPlay (44100.0, blockSize);
        processor.getStateInformation (freshState);
    }

    ZadaruzorOvovadidedAudioProcessor& get() noexcept { return processor; }

    void resetToFreshState() { processor.setStateInformation (freshState.getData(), (int) freshState.getSize()); }

    /** Every parameter finite and inside its range, every preference inside its range, and
        a block of audio through the processor finite. */
    void checkEverythingInRange (const DataRoot& root)
    {
        for (auto* parameter : processor.getParameters())
        {
            if (! isFiniteIn (parameter->getValue(), 0.0f, 1.0f))
                std::fprintf (stderr, "%s = %g\n", parameter->getName (64).toRawUTF8(), (double) parameter->getValue());

            SONVEL_FUZZ_CHECK (isFiniteIn (parameter->getValue(), 0.0f, 1.0f));

            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                const auto& range = ranged->getNormalisableRange();
                const auto raw = processor.getValueTreeState().getRawParameterValue (ranged->getParameterID())->load();
                SONVEL_FUZZ_CHECK (isFiniteIn (raw, range.start, range.end));
            }
        }

        PreferenceStore store (processor, root);
        const auto preferences = store.readPreferences();
        const auto clamped = clampedPreferences (preferences);

        for (const auto& key : preferenceKeys())
            if (key.isChoice())
                SONVEL_FUZZ_CHECK (key.choiceOf (preferences) == key.choiceOf (clamped));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) i));

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                SONVEL_FUZZ_CHECK (std::isfinite (buffer.getSample (channel, i)));
    }

private:
    static constexpr int blockSize = 64;
    ZadaruzorOvovadidedAudioProcessor processor;
    juce::MemoryBlock freshState;
};

/** The framework set up as a host process has it, before the first processor. Neither it
    nor the processor is ever destroyed: at exit, static destruction would otherwise take the
    framework down under a processor still alive. */
inline void initialiseFramework()
{
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
}

inline FuzzProcessor& sharedProcessor()
{
    static auto* processor = new FuzzProcessor();
    return *processor;
}
} // namespace fuzzsupport
