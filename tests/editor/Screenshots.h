#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace testutils
{
/** Paints `component` as it would appear on screen and writes it as a PNG into the build's
    screenshot folder (SONVEL_SCREENSHOT_DIR), for the README and for checking by eye. A
    `scale` above 1 enlarges small details such as icons. */
inline void writeScreenshot (juce::Component& component, const juce::String& fileName, float scale = 1.0f)
{
    const juce::File folder (SONVEL_SCREENSHOT_DIR);
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const auto file = folder.getChildFile (fileName);

    ASSERT_TRUE (folder.createDirectory());
    file.deleteFile();

    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    std::cout << "wrote " << file.getFullPathName() << std::endl;
}
} // namespace testutils
