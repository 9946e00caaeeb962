/*
 * Lets a test look at and click into a JUCE window through the X server instead of through JUCE's
 * own event calls. Capture and click both start from the native handle of the component's peer, so
 * the component must already be on the desktop. Check isOpen first, since both use the connection
 * without testing it.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace hosttest
{
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** This process's own connection to the display, to look at and click into the host's windows
    as a user would. */
class ScreenProbe
{
public:
    ScreenProbe()
        : display (XOpenDisplay (nullptr))
    {
    }
    ~ScreenProbe()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    /** The window's pixels as the screen shows them, plug-in's embedded window included. */
    std::vector<juce::uint32> capture (juce::Component& window, int width, int height)
    {
        std::vector<juce::uint32> pixels;
        // Waits for this connection's requests only, not for drawing still queued on JUCE's own
        // connection.
        XSync (display, False);
        auto* image = XGetImage (display, windowOf (window), 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

        // An empty result means the capture failed.
        if (image == nullptr)
            return pixels;

        pixels.reserve ((size_t) (width * height));
        // Row by row, so pixel (x, y) is at y * width + x. The mask drops the top byte: 0xff102030
        // becomes 0x102030.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back ((juce::uint32) XGetPixel (image, x, y) & 0xffffffu);

        XDestroyImage (image);
        return pixels;
    }

    /** A left click at a point of the window, sent to the innermost window there (the
        plug-in's own). */
    void click (juce::Component& window, juce::Point<int> at)
    {
        auto target = windowOf (window);
        int x = at.x, y = at.y;

        // Translating a window onto itself keeps the point and reports the child under it. The
        // point then moves into that child's coordinates: (50, 40) with a child at (10, 20)
        // becomes (40, 20). No child ends the descent.
        for (;;)
        {
            Window child = 0;
            int sameX = 0, sameY = 0;

            if (! XTranslateCoordinates (display, target, target, x, y, &sameX, &sameY, &child) || child == 0)
                break;

            Window inner = 0;
            XTranslateCoordinates (display, target, child, x, y, &x, &y, &inner);
            target = child;
        }

        int rootX = 0, rootY = 0;
        Window unused = 0;
        XTranslateCoordinates (display, target, DefaultRootWindow (display), x, y, &rootX, &rootY, &unused);

        for (const auto type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = target;
            event.xbutton.root = DefaultRootWindow (display);
            event.xbutton.subwindow = 0;
            event.xbutton.time = CurrentTime;
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.x_root = rootX;
            event.xbutton.y_root = rootY;
            event.xbutton.button = Button1;
            // X reports the button state from just before the event, so only the release carries
            // the mask.
            event.xbutton.state = type == ButtonPress ? 0u : (unsigned) Button1Mask;
            event.xbutton.same_screen = True;
            XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            XFlush (display);
            // Lets the host handle the press before the release is sent.
            pump (60);
        }
    }

private:
    static Window windowOf (juce::Component& window)
    {
        return (Window) reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle());
    }

    Display* display;
};
} // namespace hosttest
