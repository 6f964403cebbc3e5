#pragma once

#include <juce_events/juce_events.h>
#include <memory>

namespace juce
{
    class Component;
}

namespace ostrel::engine
{
    class Edit;

    /** The window of a plugin: the window component while it is open, and a timer that reopens it. */
    class PluginWindowState : public juce::Timer
    {
    public:
        explicit PluginWindowState (Edit&);
        ~PluginWindowState() override;

        /** Deletes the open window, as when the user closes it, and stops the timer. */
        void closeWindowExplicitly();

        Edit& edit;
        std::unique_ptr<juce::Component> pluginWindow;

    private:
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE (PluginWindowState)
    };
} // namespace ostrel::engine
