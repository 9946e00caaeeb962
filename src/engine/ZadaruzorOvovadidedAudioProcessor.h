#pragma once

#include "engine/BandLayout.h"
#include "engine/CalibrationBalance.h"
#include "engine/CalibrationNoiseGenerator.h"
#include "engine/ControlBlock.h"
#include "engine/CorrectionEqualiser.h"
#include "engine/EarEqualisers.h"
#include "engine/EditorMemory.h"
#include "engine/FineTuneMixer.h"
#include "engine/HeadroomGainStage.h"
#include "engine/SafetyLimiter.h"
#include "engine/SingleInstanceClaim.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The plug-in's audio processor: the 28 parameters, the correction equaliser, the calibration
    noise, the fine-tune mixing and the host state.

    The editor drives it through the parameters and the control calls below (message thread;
    each only stores a value that the audio thread picks up at its next block). */
class ZadaruzorOvovadidedAudioProcessor : public juce::AudioProcessor,
                                          private juce::Timer
{
public:
    ZadaruzorOvovadidedAudioProcessor();
    ~ZadaruzorOvovadidedAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    /** The host's bypass: the dry signal, reached and left through a kBypassFadeSeconds
        crossfade with the processed one. The correction keeps running on a copy meanwhile, so
        leaving bypass picks up filters that are in step with the music. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlockBypassed;

    static constexpr double kBypassFadeSeconds = 0.005;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Control interface (message thread).
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }

    /** The one way the editor writes its properties (preferences, the open curve) onto the
        state tree. A host may save the state from any thread; these writes and the copy made
        by getStateInformation take the same lock, so a save never sees a half-written tree. */
    void setStateProperty (const juce::Identifier& key, const juce::var& value);
    void removeStateProperty (const juce::Identifier& key);

    /** A closing editor leaves what it must not lose here; the next editor takes it. A state
        restore drops it, since the restored project says what the curve is. */
    void keepEditorMemory (std::unique_ptr<EditorMemory> memory) noexcept { editorMemory = std::move (memory); }
    std::unique_ptr<EditorMemory> takeEditorMemory() noexcept { return std::move (editorMemory); }

    void setNoiseMode (NoiseMode mode) noexcept;
    /** Reference mode plays the selected chained band's comparison (its matched anchor band)
        instead of the reference (ControlBlock::heldComparison). */
    void setHeldComparison (bool on) noexcept;
    void setNoiseBand (int band) noexcept;
    void setNoiseBandGains (const BandGains& gains) noexcept;

    /** In the alternation: the sound under way fades out and, after a gap, the reference
        starts the round again. */
    void restartAlternation() noexcept;

    /** What the alternation plays now: 0 silence, 1 reference, 2 band (0 in other modes). */
    int getAlternationSound() const noexcept { return control.alternationSound.load (std::memory_order_relaxed); }
    void setBandNoiseWidth (BandNoiseWidth width) noexcept;
    void setBypassCorrections (bool shouldBypass) noexcept;
    void setAuditionActive (bool shouldBeActive) noexcept;
    void setAuditionBand (int band) noexcept;
    void setAuditionMode (int mode) noexcept;
    void setAuditionBoost (int index) noexcept;
    void setAuditionDuck (int index) noexcept;

    /** A per-ear curve: each ear's band values less the band parameters. Kept in the project
        state ("leftEarOffsets", "rightEarOffsets", present only for a per-ear curve) and
        applied from the next block. Hosts see and automate the band parameters; the
        difference between the ears rides on them. A linked curve (`perEar` false) has no
        offsets, whatever is passed. */
    void setEarOffsets (const BandGains& leftOffsets, const BandGains& rightOffsets, bool perEar);
    BandGains getEarOffsets (Ear ear) const noexcept;
    bool isPerEar() const noexcept { return perEarCurve.load (std::memory_order_relaxed); }

    /** Where the calibration noise plays and what Flat and the audition act on. */
    void setSelectedEar (Ear ear) noexcept;

    /** Balanced band levels for the calibration noise (compute them with
        CalibrationBalance::compute on the message thread; the audio thread reads the copy in
        the control block from the next block). A fresh processor plays the raw levels. */
    void setCalibrationBalance (const CalibrationBalance& balance);
    const CalibrationBalance& getCalibrationBalance() const noexcept { return calibrationBalance; }

    /** "Safe headroom": lowers the corrected music by the largest boost of the curve applied
        (over both ears, at any frequency; see SafeHeadroom), so that nothing the correction
        boosts comes out louder than it went in. Kept in the project state ("safeHeadroom",
        present only while on). The gain follows the curve, whoever changes it (the window, a
        restore, the host's automation), and glides to each new value. Off by default; off,
        the output is exactly what it was without it. */
    void setSafeHeadroom (bool shouldBeOn);
    bool isSafeHeadroomOn() const noexcept { return control.safeHeadroom.load (std::memory_order_relaxed); }

    /** The gain "Safe headroom" applies for the current curve, in dB (0 while it is off). */
    float getHeadroomGainDb() const noexcept;

    /** Works the gain out again now, rather than at the next check (message thread). The
        processor checks the curve a few times a second while the switch is on; a window that
        has just changed the curve may call this to have the new gain at once. */
    void refreshHeadroom();

    //==============================================================================
    // Read-back of the stored control values and engine state, for the editor and tests.
    const ControlBlock& getControlBlock() const noexcept { return control; }
    bool holdsSingleInstance() const noexcept { return instanceClaim.isHeld(); }
    double getPreparedSampleRate() const noexcept { return currentSampleRate; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    NoiseMode getAppliedNoiseMode() const noexcept { return appliedNoiseMode; }

    /** Audio-thread objects: only safe to inspect while no block is being processed. */
    /** The left ear's chain, which is the whole correction of a linked curve. */
    const CorrectionEqualiser& getEqualiser() const noexcept { return equalisers.ear (Ear::left); }
    const CalibrationNoiseGenerator& getNoiseGenerator() const noexcept { return noise; }
    const FineTuneMixer& getFineTuneMixer() const noexcept { return fineTune; }
    const SafetyLimiter& getNoiseLimiter() const noexcept { return noiseLimiter; }
    const SafetyLimiter& getAuditionLimiter() const noexcept { return auditionLimiter; }
    CalibrationNoiseGenerator& getNoiseGeneratorForTesting() noexcept { return noise; }

    static constexpr const char* kStateType = "PARAMETERS";
    static constexpr const char* kLeftEarOffsetsKey = "leftEarOffsets";
    static constexpr const char* kRightEarOffsetsKey = "rightEarOffsets";
    static constexpr const char* kSafeHeadroomKey = "safeHeadroom";
    static constexpr const char* kProgramName = "Default";

    /** How often the curve is checked for a new headroom gain while the switch is on. */
    static constexpr int kHeadroomCheckMs = 40;

private:
    static BusesProperties makeBuses();
    float readMasterGain() const noexcept;
    float readBandGain (int band) const noexcept;
    void setEarGains (int outputChannels) noexcept;
    void takeEarOffsetsFromState();
    void takeHeadroomFromState();
    void updateTimer();
    void applyHeadroom (juce::AudioBuffer<float>& buffer) noexcept;
    NoiseColour readNoiseColour() const noexcept;
    /** A silent instance asks for the single-instance claim again this often (message thread),
        so it takes over well within a second of the holder's going. */
    static constexpr int kClaimRetryMs = 200;

    void timerCallback() override;
    void processClaimedBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void runBlock (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void processWithoutBypass (juce::AudioBuffer<float>& buffer) noexcept;
    void handOverNoiseSettings (NoiseMode effectiveMode) noexcept;

    /** The verification mode: the alternation with the band's part through the correction. */
    void processVerification (juce::AudioBuffer<float>& buffer) noexcept;
    void fillChannelsWithoutInput (juce::AudioBuffer<float>& buffer) const noexcept;

    // Declared before the parameter tree, so destroyed after it: the destructor takes the
    // message thread's lock into this when the tree's timer may be running on another thread
    // (see the destructor), and the lock is let go only once the tree is gone.
    std::optional<juce::MessageManagerLock> messageThreadHeld;

    juce::AudioProcessorValueTreeState parameters;

    // Guards the tree's properties between the editor's writes and the host's state calls.
    juce::CriticalSection statePropertyLock;

    std::unique_ptr<EditorMemory> editorMemory;
    std::atomic<bool> perEarCurve { false };
    SingleInstanceClaim instanceClaim;
    CalibrationNoiseGenerator noise;
    CalibrationBalance calibrationBalance; // message thread
    FineTuneMixer fineTune;
    EarEqualisers equalisers;
    ControlBlock control;

    // The ceiling on everything the user did not play in: the calibration noise, and the mix
    // while an audition overlay is in it (or the limiter is still releasing from one).
    SafetyLimiter noiseLimiter;
    SafetyLimiter auditionLimiter;

    // "Safe headroom": the output gain (audio thread), the rate it is worked out for (written
    // by prepareToPlay, read on the message thread), and what the last figure was worked out
    // from, so that an unchanged curve is not worked out again (message thread, under the lock:
    // a host may restore state on a thread of its own).
    HeadroomGainStage headroomStage;
    std::atomic<double> headroomRate { 44100.0 };
    juce::CriticalSection headroomLock;
    BandGains headroomLeft {}, headroomRight {};
    double headroomComputedRate = 0.0;

    // Audio thread: the largest band value handed to the equalisers this block, over both ears.
    float largestBandValueDb = 0.0f;

    std::atomic<float>* masterGainValue = nullptr;
    std::atomic<float>* fineTuneModeValue = nullptr;
    std::atomic<float>* noiseColourValue = nullptr;
    std::array<std::atomic<float>*, kNumBands> bandValues {};

    // Audio thread: whether the previous block was processed, so that the first block after
    // taking over the claim fades in instead of starting with a step.
    bool processedLastBlock = false;

    // The host's bypass: 0 processed, 1 dry, and the dry block kept while the two are mixed.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassMix;
    juce::AudioBuffer<float> dryBlock;
    /** The band's part of the verification noise, before and after the correction. */
    juce::AudioBuffer<float> verificationBand;

    double currentSampleRate = 44100.0;
    int preparedBlockSize = 1;
    NoiseMode appliedNoiseMode = NoiseMode::off;
    int appliedNoiseBand = 0;
    BandNoiseWidth appliedWidth = BandNoiseWidth::calibration;
    NoiseColour appliedColour = NoiseColour::pink;
    int appliedAlternationRestarts = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZadaruzorOvovadidedAudioProcessor)
};
