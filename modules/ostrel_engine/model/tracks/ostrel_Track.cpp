#include "ostrel_Track.h"

namespace ostrel::engine
{
    namespace
    {
        constexpr const char* automationModeNames[] = { "read", "touch", "latch", "write" };
    }

    juce::String automationModeToString (AutomationMode mode)
    {
        const auto index = static_cast<int> (mode);

        if (index < 0 || index > 3)
            return automationModeNames[static_cast<int> (AutomationMode::latch)];

        return automationModeNames[index];
    }

    AutomationMode automationModeFromString (const juce::String& text)
    {
        for (int i = 0; i <= 3; ++i)
            if (text == automationModeNames[i])
                return static_cast<AutomationMode> (i);

        return AutomationMode::latch;
    }
} // namespace ostrel::engine
