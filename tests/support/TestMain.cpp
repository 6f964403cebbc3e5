#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <X11/Xlib.h>

namespace
{
    // A bare X server (Xvfb with no window manager) has not yet interned the
    // window-manager atoms that the GUI framework only looks up, and it fails
    // when it creates its first window. Intern them once, as a desktop would.
    void internWindowManagerAtoms()
    {
        if (auto* display = XOpenDisplay (nullptr))
        {
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL" })
                XInternAtom (display, name, False);

            XCloseDisplay (display);
        }
    }
}

// Every test program runs its tests on the thread that owns the GUI framework's
// message manager, so message-loop fixtures can pump timers and async updates.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    internWindowManagerAtoms();

    // Run the framework as it runs in the application: thread-safe X calls and
    // X errors reported instead of ending the process.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI guiFramework;
    return RUN_ALL_TESTS();
}
