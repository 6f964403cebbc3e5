#include "ostrel_PluginWindowState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel::engine
{
    PluginWindowState::PluginWindowState (Edit& e)
        : edit (e)
    {
    }

    PluginWindowState::~PluginWindowState()
    {
        stopTimer();
        pluginWindow.reset();
    }

    void PluginWindowState::closeWindowExplicitly()
    {
        pluginWindow.reset();
        stopTimer();
    }

    void PluginWindowState::timerCallback()
    {
        stopTimer();
    }
} // namespace ostrel::engine
