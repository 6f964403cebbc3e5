#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** One item of a project: an edit or a media file. */
    class ProjectItem : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ProjectItem>;

        ProjectItem() = default;
        ~ProjectItem() override = default;

    private:
        JUCE_DECLARE_NON_COPYABLE (ProjectItem)
    };
} // namespace ostrel::engine
