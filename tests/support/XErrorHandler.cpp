// Kept free of JUCE headers: this runs before JUCE opens its display connection.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    // Without a window manager Xvfb answers some of JUCE's requests (atoms, properties) with
    // errors; Xlib's default handler would exit the process on the first one.
    return 0;
}
} // namespace

void installTolerantXErrorHandler()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}
