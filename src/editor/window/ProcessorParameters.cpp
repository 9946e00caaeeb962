/*
 * Carries values between the window and the processor's parameter tree and project state. Band and
 * switch reads load the raw parameter value, while writes go through the parameter object so that
 * the host hears of them. Each lookup by ID is checked for null, so a parameter the tree does not
 * have is skipped.
 */
#include "editor/window/ProcessorParameters.h"

#include "engine/ParameterIds.h"
#include "engine/SampleChecks.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"
#include "storage/CurveLibrary.h"

namespace ProcessorParameters
{
BandGains readBands (ZadaruzorOvovadidedAudioProcessor& processor, const BandGains& fallback)
{
    BandGains values = fallback;
    auto& tree = processor.getValueTreeState();

    // The finite check has to come before the limit: NaN fails both comparisons in jlimit and
    // would pass through it. An infinite value therefore reads 0 dB, not the end of the range.
    for (int band = 0; band < kNumBands; ++band)
        if (auto* value = tree.getRawParameterValue (ParameterIds::band (band)))
            values[(size_t) band] = juce::jlimit (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, SampleChecks::finiteOr (value->load(), 0.0f));

    return values;
}

BandGains readStoredBands (ZadaruzorOvovadidedAudioProcessor& processor)
{
    BandGains values {};
    auto& tree = processor.getValueTreeState();

    // Values are copied as they are, with no limit and no finite check, so a caller must expect
    // numbers that readBands would have changed.
    for (int band = 0; band < kNumBands; ++band)
        if (auto* value = tree.getRawParameterValue (ParameterIds::band (band)))
            values[(size_t) band] = value->load();

    return values;
}

std::optional<bool> readFineTuneMode (ZadaruzorOvovadidedAudioProcessor& processor)
{
    if (const auto* value = processor.getValueTreeState().getRawParameterValue (ParameterIds::fineTuneMode))
        return value->load() > 0.5f;

    return std::nullopt;
}

EarGains::Offsets readEarOffsets (const ZadaruzorOvovadidedAudioProcessor& processor)
{
    // With the ears linked the processor's offsets are not read, and the default Offsets are
    // returned.
    if (! processor.isPerEar())
        return {};

    return { true, processor.getEarOffsets (Ear::left), processor.getEarOffsets (Ear::right) };
}

void writeEarOffsets (ZadaruzorOvovadidedAudioProcessor& processor, const EarGains::Offsets& offsets)
{
    processor.setEarOffsets (offsets.left, offsets.right, offsets.perEar);
}

void writeBand (ZadaruzorOvovadidedAudioProcessor& processor, int band, float gainDb, bool asGesture)
{
    auto* parameter = processor.getValueTreeState().getParameter (ParameterIds::band (band));

    // Returning before the gesture opens keeps begin and end paired.
    if (parameter == nullptr)
        return;

    if (asGesture)
        parameter->beginChangeGesture();

    // The host works in normalised values from 0 to 1, so the decibels are converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (gainDb));

    if (asGesture)
        parameter->endChangeGesture();
}

void setWithGesture (ZadaruzorOvovadidedAudioProcessor& processor, const juce::String& parameterId, float value)
{
    if (auto* parameter = processor.getValueTreeState().getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

void storeOpenCurve (ZadaruzorOvovadidedAudioProcessor& processor, const juce::String& name, const juce::String& fileName)
{
    // Name and file go together; an empty name also drops `fileName`, so no file stays recorded
    // without a name.
    if (name.isEmpty())
    {
        processor.removeStateProperty (CurveLibrary::kActiveCurveNameProperty);
        processor.removeStateProperty (CurveLibrary::kActiveCurveFileProperty);
        return;
    }

    processor.setStateProperty (CurveLibrary::kActiveCurveNameProperty, name);
    processor.setStateProperty (CurveLibrary::kActiveCurveFileProperty, fileName);
}
} // namespace ProcessorParameters
