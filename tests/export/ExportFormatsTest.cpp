/*
 * Runs every entry of the export format table through writing, saving, listing and importing, and
 * checks that the results agree. writeExport turns a request into parts, the main file first;
 * buildExportFiles gives the parts their paths and writeExportFiles puts them on disk, while
 * buildExportDocument yields the text for display. Most tests loop over exportFormats() with one
 * linked and one per-ear curve, because the two may produce different files. Texts can only be
 * compared between these routes when curve name, preferences and rate are the same.
 */
#include "export/ExportFormats.h"

#include "engine/SafeHeadroom.h"
#include "export/ExportFiles.h"
#include "export/ExportTextFormats.h"
#include "export/PerEarCurve.h"
#include "export/apo/EQImport.h"
#include "export/apo/EqualizerApoExport.h"
#include "export/easyeffects/EasyEffectsPresetExport.h"
#include "export/pipewire/PipeWireFilterChainExport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>

// Every format is one entry of the table; these hold for each entry, so a format added to the
// table is checked for everything the window, the files, the saved-exports list and the import
// rely on without a test written for it here.

namespace
{
// Both values differ from the defaults, which are medium smoothing with compensation on, so a
// format that used either one would give a different text.
const ExportPreferences otherPreferences { ExportSmoothing::high, false };

// The curve name and the default arguments repeat what the tests pass to buildExportFiles and
// buildExportDocument. The latter takes no rate, so its text is expected to match the 48000 Hz
// request made here.
ExportRequest requestFor (const EarGains& gains, const ExportPreferences& preferences = {}, int rate = 48000)
{
    ExportRequest request;
    request.curveName = "Studio Cans";
    request.gains = gains;
    request.preferences = preferences;
    request.configurationRate = rate;
    // A fixed path that is only handed to the formats. buildExportDocument is given no folder, and
    // its text is compared with these parts only when an export is a single file.
    request.destinationFolder = juce::File ("/home/user/.config/pipewire/pipewire.conf.d");
    return request;
}
} // namespace

TEST (ExportFormats, IdsNamesLabelsAndExtensionsAreUniqueAndUsable)
{
    std::set<int> ids;
    std::set<juce::String> names, labels;
    int expectedId = 0;

    for (const auto& format : exportFormats())
    {
        SCOPED_TRACE (format.name.toStdString());
        // Ids have to run 0, 1, 2 and so on in table order, so an entry's id is also its position.
        // Inserting a format in the middle without renumbering the rest fails here.
        EXPECT_EQ ((int) format.id, expectedId++) << "the selector lists the formats in the order of their ids";
        EXPECT_TRUE (ids.insert ((int) format.id).second);
        EXPECT_TRUE (names.insert (format.name).second);
        // insert() reports false in its second member when the value is already in the set, which
        // is how a duplicate shows.
        EXPECT_TRUE (labels.insert (format.fileLabel).second);
        EXPECT_FALSE (format.fileLabel.containsAnyOf ("/\\:*?\"<>|")) << "no file system refuses a file label";
        EXPECT_EQ (format.fileLabel, format.fileLabel.trim());
        EXPECT_TRUE (format.extension.startsWith (".") && format.extension.length() > 1);
        EXPECT_NE (format.write, nullptr);
        EXPECT_EQ (validExportType ((int) format.id), format.id);
        EXPECT_EQ (exportTypeDisplayName (format.id), format.name);
        EXPECT_EQ (exportTypeFileLabel (format.id), format.fileLabel);
        EXPECT_EQ (isEqualizerConfigurationType (format.id), format.kind == ExportFormatKind::configuration);
    }

    // -1 and the table's size are the nearest values outside the valid range on either side, so an
    // off-by-one in the range check would be caught.
    EXPECT_EQ (validExportType (-1), exportType24Band);
    EXPECT_EQ (validExportType ((int) exportFormats().size()), exportType24Band);
    // Comparing addresses shows that an unknown type gets the table's first entry itself and not a
    // copy.
    EXPECT_EQ (&exportFormatFor (static_cast<ExportType> (1000)), &exportFormats().front());
}

TEST (ExportFormats, EveryFormatWritesItsFilesForLinkedAndPerEarCurves)
{
    for (const auto& format : exportFormats())
    {
        for (const auto& gains : { EarGains::linked (testutils::measuredStyleCurve()), testutils::perEarCurve() })
        {
            SCOPED_TRACE (format.name.toStdString() + (gains.perEar ? ", per ear" : ", linked"));
            const auto parts = writeExport (format.id, requestFor (gains));
            ASSERT_FALSE (parts.empty());
            EXPECT_TRUE (parts.front().fileEnding.isEmpty()) << "the main file comes first";
            std::set<juce::String> endings;

            for (const auto& part : parts)
            {
                // A part's file name is the main file's name without its extension plus this
                // ending, so equal endings would make one file overwrite the other.
                EXPECT_TRUE (endings.insert (part.fileEnding).second) << "two files of one export share a name";
                EXPECT_TRUE (part.text.isNotEmpty());
                EXPECT_TRUE (part.text.endsWith ("\n"));
                EXPECT_FALSE (part.text.containsChar ('\r')) << "the file writer adds the CR";
                EXPECT_FALSE (part.fileEnding.containsAnyOf ("/\\"));
            }

            // The window shows what Save writes: one file's text as it is.
            if (parts.size() == 1)
            {
                EXPECT_EQ (buildExportDocument ("Studio Cans", gains, format.id, {}, BandNoiseWidth::calibration), parts.front().text);
            }
        }
    }
}

TEST (ExportFormats, ConfigurationsIgnoreThePreferencesAndFollowTheRate)
{
    const auto gains = EarGains::linked (testutils::measuredStyleCurve());

    for (const auto& format : exportFormats())
    {
        if (format.kind != ExportFormatKind::configuration)
            continue;

        SCOPED_TRACE (format.name.toStdString());
        // Joining all parts into one string makes a difference in any file of the export count,
        // not just one in the main file.
        const auto text = [&] (const ExportPreferences& preferences, int rate) {
            return joinedExportText (writeExport (format.id, requestFor (gains, preferences, rate)), "x.txt");
        };

        EXPECT_EQ (text ({}, 48000), text (otherPreferences, 48000));
        EXPECT_NE (text ({}, 48000), text ({}, 96000)) << "each rate gets the bells that are exact there";
    }
}

TEST (ExportFormats, EveryConfigurationWritesThePluginsHeadroomGainAsItsPreamp)
{
    // The gain the plug-in's "Safe headroom" applies at the export's rate, each format writing
    // it in its own way. (The GraphicEQ line holds it inside every point: see its own test.)
    const auto preampText = [] (double gainDb) { return juce::String (gainDb, 1); };

    // The text on both sides of the number pins it down: for a gain of -5.2 dB the first case
    // looks for a whole line "Preamp: -5.2 dB", so a longer number such as -5.25 cannot match.
    struct Case
    {
        ExportType type;
        const char* before;
        const char* after;
    };

    // The PipeWire case expects a high shelf at 0 Hz, which covers the whole spectrum and so acts
    // as a plain gain.
    const Case cases[] = {
        { exportTypeEqualizerApo, "\nPreamp: ", " dB\n" },
        { exportTypePipeWireFilterChain, "label = bq_highshelf control = { \"Freq\" = 0.0 \"Q\" = 1.0 \"Gain\" = ", " }" },
        { exportTypeEasyEffectsPreset, "\"input-gain\": ", ",\n" },
    };

    for (const int rate : kConfigurationRates)
    {
        for (const auto& gains : { EarGains::linked (testutils::measuredStyleCurve()), EarGains::linked (testutils::followableCurves()[4].gains), testutils::perEarCurve() })
        {
            // For a linked curve the left gains are passed for both ears, so the right ones are
            // not consulted. Either way a single gain results for the two channels.
            const auto gain = SafeHeadroom::gainDb (gains.left, gains.perEar ? gains.right : gains.left, (double) rate);
            // A gain of zero would prove little, since a format that left out the headroom could
            // still write 0.0, so each curve has to need a real cut.
            ASSERT_LT (gain, 0.0);

            for (const auto& c : cases)
            {
                SCOPED_TRACE (exportTypeDisplayName (c.type).toStdString() + (gains.perEar ? ", per ear, " : ", linked, ") + std::to_string (rate));
                const auto text = joinedExportText (writeExport (c.type, requestFor (gains, {}, rate)), "x.txt");
                EXPECT_TRUE (text.contains (c.before + preampText (gain) + c.after)) << text;
            }
        }
    }
}

TEST (ExportFormats, SavedFilesListUnderTheirCurveAndTypeAndImportUnderTheCurveName)
{
    TemporaryFolder temporary;
    const DataRoot root { temporary.getChild ("Sonvel") };

    for (const auto& format : exportFormats())
    {
        SCOPED_TRACE (format.name.toStdString());
        const auto file = exportFileFor (root, "My Cans", format.id);
        EXPECT_EQ (file.getFileName(), "My Cans - " + format.fileLabel + format.extension);
        ASSERT_TRUE (writeExportFile (file, buildExportDocument ("My Cans", testutils::measuredStyleCurve(), format.id, {}, BandNoiseWidth::calibration)));

        const auto entries = listSavedExports (root);
        // Files of the formats already handled stay in the folder and the listing grows with each
        // round, so the entry is looked up by its file and not by position.
        const auto entry = std::find_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.file == file; });
        ASSERT_NE (entry, entries.end()) << "files of every format's extension are listed";
        EXPECT_EQ (entry->curveLabel, "My Cans");
        // Configurations are listed under their display name, which may hold characters a file
        // label cannot; the other formats keep the file label.
        EXPECT_EQ (entry->typeLabel, format.kind == ExportFormatKind::configuration ? format.name : format.fileLabel);

        // Only formats that declare name endings for the import are checked: the suggested name
        // has to lose the type label and the extension.
        if (! format.importNameEndings.empty())
        {
            EXPECT_EQ (EQImport::suggestedCurveName (file), "My Cans");
        }
    }
}

TEST (ExportFormats, SaveWritesEveryFileOfAnExportBesideTheMainOne)
{
    TemporaryFolder folder;

    for (const auto& format : exportFormats())
    {
        for (const auto& gains : { EarGains::linked (testutils::measuredStyleCurve()), testutils::perEarCurve() })
        {
            SCOPED_TRACE (format.name.toStdString() + (gains.perEar ? ", per ear" : ", linked"));
            const auto main = folder.getChild (exportFileBaseName ("Studio Cans", format.id) + format.extension);
            const auto files = buildExportFiles (main, "Studio Cans", gains, format.id, {}, BandNoiseWidth::calibration, 48000);
            const auto parts = writeExport (format.id, requestFor (gains));
            ASSERT_EQ (files.size(), parts.size());
            EXPECT_EQ (files.front().file, main);

            // The ending brings its own extension, so it is added to the main file's name without
            // one.
            for (size_t i = 1; i < files.size(); ++i)
                EXPECT_EQ (files[i].file, main.getSiblingFile (main.getFileNameWithoutExtension() + parts[i].fileEnding));

            // A single file is exactly the text the window shows.
            if (files.size() == 1)
            {
                EXPECT_EQ (files.front().text, buildExportDocument ("Studio Cans", gains, format.id, {}, BandNoiseWidth::calibration));
            }

            ASSERT_TRUE (writeExportFiles (files));

            // The texts in memory keep bare line feeds; the CR is added on writing, so the
            // expected text is converted before comparing.
            for (const auto& part : files)
                EXPECT_EQ (part.file.loadFileAsString(), part.text.replace ("\n", "\r\n"));

            // The linked and the per-ear export of a format share the same main file name.
            // Removing the files after each round means the next one cannot pass on what the last
            // one left.
            for (const auto& part : files)
                part.file.deleteFile();
        }
    }

    // Writing an empty list counts as failure, so a caller cannot take "nothing to write" for a
    // finished save.
    EXPECT_FALSE (writeExportFiles ({}));
}

TEST (ExportFormats, AMainFileSavedUnderANameOfItsOwnNamesTheFilesWrittenBesideIt)
{
    // Save As takes any name for the main file; the files beside it are named after it, and a
    // main file that names them (a PipeWire configuration by path, the import note by name)
    // must name those, or it points at files that are not there.
    for (const auto& format : exportFormats())
    {
        for (const auto& gains : { EarGains::linked (testutils::measuredStyleCurve()), testutils::perEarCurve() })
        {
            SCOPED_TRACE (format.name.toStdString() + (gains.perEar ? ", per ear" : ", linked"));
            // Nothing is written in this test, so the path need not exist. The chosen name has
            // neither the curve name nor the type label in it, which shows that the other files
            // follow the main file's name and not the curve.
            const juce::File main ("/home/user/Sound/my headphones" + format.extension);
            const auto files = buildExportFiles (main, "Studio Cans", gains, format.id, {}, BandNoiseWidth::calibration, 48000);

            // Starts at 1 because the first file is the main one; an export of a single file has
            // nothing to check here.
            for (size_t i = 1; i < files.size(); ++i)
            {
                EXPECT_EQ (files[i].file.getParentDirectory(), main.getParentDirectory());
                EXPECT_TRUE (files[i].file.getFileName().startsWith ("my headphones - "));
                EXPECT_TRUE (files.front().text.contains (files[i].file.getFileName())) << files[i].file.getFileName();
            }
        }
    }
}
