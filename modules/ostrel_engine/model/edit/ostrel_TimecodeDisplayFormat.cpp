#include "ostrel_TimecodeDisplayFormat.h"

namespace ostrel::engine
{
    namespace
    {
        constexpr const char* formatNames[] = { "seconds", "beats", "fps24", "fps25", "fps30" };
    }

    juce::String TimecodeDisplayFormat::toString() const
    {
        if (type < 1 || type > 4)
            return formatNames[0];

        return formatNames[type];
    }

    TimecodeDisplayFormat TimecodeDisplayFormat::fromString (const juce::String& text)
    {
        for (int i = 1; i <= 4; ++i)
            if (text == formatNames[i])
                return { i };

        return { 0 };
    }
} // namespace ostrel::engine
