#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class WarpTimeManager;

    /** The live warp-time managers of an engine, through which audio clips share them. Holds no references. */
    class WarpTimeManagerRegistry
    {
    public:
        WarpTimeManagerRegistry() = default;

        juce::CriticalSection lock;
        juce::Array<WarpTimeManager*> warpTimeManagers;

    private:
        JUCE_DECLARE_NON_COPYABLE (WarpTimeManagerRegistry)
    };
} // namespace ostrel::engine
