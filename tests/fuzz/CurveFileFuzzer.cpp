// Curve files, their autosave partners and the library's two list files, from bytes anyone
// could have put in the Curves folder.
#include "FuzzSupport.h"

#include "curve/CurveMetrics.h"
#include "storage/CurveFile.h"
#include "storage/CurveFileName.h"
#include "storage/CurveLibrary.h"
#include "storage/CurveOperations.h"
#include "storage/RecentCurveList.h"

using fuzzsupport::isFiniteIn;

namespace
{
// Percentages are bounded at both ends, counts and sums only by zero from below. The per-band
// figures need only be finite, since means and gains may be negative.
void checkStats (const CalibrationStats& stats)
{
    SONVEL_FUZZ_CHECK (isFiniteIn (stats.curveQuality, 0.0f, 100.0f));
    SONVEL_FUZZ_CHECK (isFiniteIn (stats.calibrationConfidence, 0.0f, 100.0f));
    SONVEL_FUZZ_CHECK (stats.commitCount >= 0 && stats.revisitCount >= 0 && stats.fineTuneCount >= 0);
    SONVEL_FUZZ_CHECK (std::isfinite (stats.revisitDeltaSum) && stats.revisitDeltaSum >= 0.0f);
    SONVEL_FUZZ_CHECK (std::isfinite (stats.fineTuneAvgAbsDeltaSum) && stats.fineTuneAvgAbsDeltaSum >= 0.0f);

    for (size_t i = 0; i < (size_t) kNumBands; ++i)
        SONVEL_FUZZ_CHECK (std::isfinite (stats.bandMean[i]) && std::isfinite (stats.bandM2[i]) && std::isfinite (stats.lastCommittedGains[i]));
}

void checkCurve (const juce::String& name, const BandGains& gains, float masterGain)
{
    SONVEL_FUZZ_CHECK (name.isNotEmpty() && name.length() <= kMaxCurveNameLength);
    SONVEL_FUZZ_CHECK (isFiniteIn (masterGain, 0.0f, 1.0f));

    for (const auto gain : gains)
        SONVEL_FUZZ_CHECK (std::isfinite (gain));

    // Runs after the gains are known to be finite, so a failure here comes from the computation,
    // for example huge gains overflowing, and not from a bad gain.
    SONVEL_FUZZ_CHECK (std::isfinite (computeCurveQuality (gains)));
}

/** Each ear finite; a linked curve's ears equal; the mean is what the one-set reader gives. */
void checkEars (const EarGains& ears, const BandGains& readerGains)
{
    for (int ear : { 0, 1 })
        for (const auto gain : ears.channel (ear))
            SONVEL_FUZZ_CHECK (std::isfinite (gain));

    SONVEL_FUZZ_CHECK (ears.perEar || ears.left == ears.right);
    SONVEL_FUZZ_CHECK (ears.mean() == readerGains);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const fuzzsupport::Workspace workspace;
    workspace.reset();

    const CurveLibrary library (workspace.getRoot());
    const auto file = library.curveFileForName ("Fuzzed");
    library.curvesFolder().createDirectory();
    SONVEL_FUZZ_CHECK (fuzzsupport::writeInput (file, data, size));

    // The same bytes as the autosave partner and as both list files.
    SONVEL_FUZZ_CHECK (fuzzsupport::writeInput (library.autosaveFileFor (file), data, size));
    SONVEL_FUZZ_CHECK (fuzzsupport::writeInput (library.getLastActiveCurveFile(), data, size));

    // A pipe, a device, a folder or a huge file in the curve's place reads as no curve at all,
    // at once; any bytes in a regular file read as some curve.
    const bool regular = fuzzsupport::isRegularInput (data, size);

    juce::String name;
    BandGains gains {};
    float masterGain = 0.0f;
    SONVEL_FUZZ_CHECK (readCurveValues (file, name, gains, masterGain) == regular);

    if (regular)
        checkCurve (name, gains, masterGain);

    EarGains ears;
    juce::String earName;
    float earMaster = 0.0f;
    SONVEL_FUZZ_CHECK (readCurveEars (file, earName, ears, earMaster) == regular);

    if (regular)
    {
        checkEars (ears, gains);
        SONVEL_FUZZ_CHECK (earName == name && earMaster == masterGain);
    }

    const auto stats = readCurveStats (file);
    checkStats (stats);
    SONVEL_FUZZ_CHECK (std::isfinite (computeCalibrationConfidence (stats, gains)));

    for (auto& entry : library.listLibraryCurves())
    {
        SONVEL_FUZZ_CHECK (loadCurveEntry (entry) == regular);

        if (regular)
            checkCurve (entry.name, entry.gains, entry.masterGain);
    }

    const CurveOperations operations (library);

    if (const auto opened = operations.readCurveForOpening (file))
    {
        checkCurve (opened->name, opened->savedGains, opened->savedMasterGain);
        checkCurve (opened->name, opened->autosavedGains, opened->autosavedMasterGain);
        checkEars (opened->savedEars, opened->savedGains);
        checkEars (opened->autosavedEars, opened->autosavedGains);
        checkStats (opened->permanentStats);
        checkStats (opened->autosaveStats);
    }

    // A name from a list file only ever finds a curve inside the library's own folder.
    if (const auto last = library.findLastActiveCurve())
        SONVEL_FUZZ_CHECK (last->getParentDirectory() == library.curvesFolder());

    RecentCurveList recent (workspace.getRoot());
    SONVEL_FUZZ_CHECK (fuzzsupport::writeInput (recent.getListFile(), data, size));
    recent.loadRecentCurves();

    for (const auto& recentName : recent.recentCurves())
        SONVEL_FUZZ_CHECK (library.curveFileForName (recentName).getParentDirectory() == library.curvesFolder());

    workspace.checkNothingWrittenOutsideTheRoot();
    return 0;
}
