#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Edit;

    /** The edit's automation recorder: records parameter changes into automation curves while
        the transport records. */
    class AutomationRecordManager
    {
    public:
        explicit AutomationRecordManager (Edit&);
        ~AutomationRecordManager();

        Edit& edit;

    private:
        JUCE_DECLARE_NON_COPYABLE (AutomationRecordManager)
    };
} // namespace ostrel::engine
