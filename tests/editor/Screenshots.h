#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace testutils
{
/** Writes `image` as a PNG into the build's screenshot folder (SONVEL_SCREENSHOT_DIR). */
inline juce::Image writePicture (const juce::Image& image, const juce::String& fileName)
{
    const juce::File folder (SONVEL_SCREENSHOT_DIR);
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

/** Paints `component` as it would appear on screen and writes it as a PNG into the build's
    screenshot folder (SONVEL_SCREENSHOT_DIR), for the README and for checking by eye; returns
    the picture so that a test can check what matters in it. A `scale` above 1 enlarges small
    details such as icons. */
inline juce::Image writeScreenshot (juce::Component& component, const juce::String& fileName, float scale = 1.0f)
{
    return writePicture (component.createComponentSnapshot (component.getLocalBounds(), true, scale), fileName);
}

/** Paints several windows where they stand on screen, the first at the back, over a plain
    desktop just large enough to hold them all, and writes the picture as `fileName`. */
inline juce::Image writeDesktopScreenshot (std::initializer_list<juce::Component*> windows, const juce::String& fileName)
{
    juce::Rectangle<int> area;

    for (auto* window : windows)
        area = area.isEmpty() ? window->getScreenBounds() : area.getUnion (window->getScreenBounds());

    area = area.expanded (16);
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff3a4250));

        for (auto* window : windows)
        {
            const auto bounds = window->getScreenBounds() - area.getPosition();
            g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), bounds.getX(), bounds.getY());
        }
    }

    return writePicture (image, fileName);
}
} // namespace testutils
