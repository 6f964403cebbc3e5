#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** A rack: plugins wired together inside an edit. */
    class RackType : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<RackType>;

        RackType() = default;
        ~RackType() override = default;

    private:
        JUCE_DECLARE_NON_COPYABLE (RackType)
    };
} // namespace ostrel::engine
