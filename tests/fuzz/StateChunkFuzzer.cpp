// The host's state chunk: a project file from anywhere, handed to setStateInformation.
#include "FuzzProcessor.h"

#include "engine/BoundedXml.h"
#include "storage/CurveLibrary.h"
#include "support/StateChunkInput.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialiseFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const fuzzsupport::Workspace workspace;
    auto& processor = fuzzsupport::sharedProcessor();

    workspace.reset();
    processor.resetToFreshState();

    const auto chunk = testutils::stateChunkFromFuzzInput (data, size);
    processor.get().setStateInformation (chunk.getData(), (int) chunk.getSize());
    processor.checkEverythingInRange (workspace.getRoot());

    // Each ear's offsets: finite and within the band range's width; none for a linked curve.
    for (auto ear : { Ear::left, Ear::right })
        for (const auto offset : processor.get().getEarOffsets (ear))
            SONVEL_FUZZ_CHECK (std::isfinite (offset) && std::abs (offset) <= 24.0f && (processor.get().isPerEar() || offset == 0.0f));

    // What the processor saves again is a chunk of its own kind.
    juce::MemoryBlock saved;
    processor.get().getStateInformation (saved);
    SONVEL_FUZZ_CHECK (boundedXmlFromBinary (saved.getData(), (int) saved.getSize()) != nullptr);

    // A curve the project names is only ever looked for inside the library.
    const CurveLibrary library (workspace.getRoot());

    if (const auto curve = library.findProjectCurve (processor.get().getValueTreeState().state))
        SONVEL_FUZZ_CHECK (curve->isAChildOf (library.curvesFolder()));

    // What it saved is a fixed point: restored and saved again, it comes back byte for byte,
    // so a host that saves a reopened project keeps it as it was.
    processor.get().setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock savedAgain;
    processor.get().getStateInformation (savedAgain);
    SONVEL_FUZZ_CHECK (savedAgain == saved);

    workspace.checkNothingWrittenOutsideTheRoot();
    return 0;
}
