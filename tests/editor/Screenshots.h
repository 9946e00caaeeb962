#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace testutils
{
/** Paints `component` as it would appear on screen and writes it as a PNG into the build's
    screenshot folder (SONVEL_SCREENSHOT_DIR), for the README and for checking by eye; returns
    the picture so that a test can check what matters in it. A `scale` above 1 enlarges small
    details such as icons. */
inline juce::Image writeScreenshot (juce::Component& component, const juce::String& fileName, float scale = 1.0f)
{
    const juce::File folder (SONVEL_SCREENSHOT_DIR);
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const auto file = folder.getChildFile (fileName);

    EXPECT_TRUE (folder.createDirectory());
    file.deleteFile();

    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk()) << file.getFullPathName();

    if (stream.openedOk())
    {
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        std::cout << "wrote " << file.getFullPathName() << std::endl;
    }

    return image;
}
} // namespace testutils
