#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** A project file and its items. */
    class Project : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Project>;

        Project() = default;
        ~Project() override = default;

    private:
        JUCE_DECLARE_NON_COPYABLE (Project)
    };
} // namespace ostrel::engine
