#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class CompManager;

    /** The live comp managers of an engine, through which audio clips share them. Holds no references. */
    class CompManagerRegistry
    {
    public:
        CompManagerRegistry() = default;

        juce::CriticalSection lock;
        juce::Array<CompManager*> compManagers;

    private:
        JUCE_DECLARE_NON_COPYABLE (CompManagerRegistry)
    };
} // namespace ostrel::engine
