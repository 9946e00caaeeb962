#include "storage/DataRoot.h"

DataRoot::DataRoot (const juce::File& productFolder)
    : folder (productFolder)
{
    // The empty file has no parent to build paths from; every child would land in "/".
    jassert (folder != juce::File());
}

DataRoot DataRoot::forCurrentUser()
{
    return DataRoot (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile (kProductFolderName));
}

juce::File DataRoot::getChild (const juce::String& name) const
{
    return folder.getChildFile (name);
}

bool DataRoot::createFolderIfMissing() const
{
    if (! folder.exists())
        folder.createDirectory();

    return folder.isDirectory();
}
