#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** A fresh folder under the system's temporary folder, deleted with everything in it when the
    test ends, so file tests never touch the user's own folders. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("sonvel-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    juce::File getChild (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    /** Every entry directly inside, hidden ones included, sorted by name. */
    juce::StringArray entryNames() const
    {
        juce::StringArray names;

        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (entry.getFileName());

        names.sort (false);
        return names;
    }

    const juce::File folder;
};

inline std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return { static_cast<const char*> (data.getData()), data.getSize() };
}

/** Unlike File::replaceWithData, which deletes the file for empty data, this leaves an empty
    file for an empty string. */
inline void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (bytes.data(), bytes.size());
}
