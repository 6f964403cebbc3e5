#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>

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

        /** Whether automation curves drive their parameters during playback: "automationRead"
            of the edit's transport tree, default true. Any thread may read it. */
        bool isAutomationReadEnabled() const noexcept;

        /** Whether parameter moves are recorded into automation while the transport records.
            Not switchable yet: always false. */
        bool isAutomationWriteEnabled() const noexcept { return false; }

        /** Writes the read switch (without undo) when the value differs, then has the control
            surfaces show the modes. */
        void setAutomationReadEnabled (bool);

        /** Told when the read or write mode was switched. */
        struct Listener
        {
            virtual ~Listener() = default;
            virtual void recordingModesChanged() = 0;
        };

        juce::ListenerList<Listener> listeners;

    private:
        juce::CachedValue<AtomicWrapper<bool>> readingAutomation;

        JUCE_DECLARE_NON_COPYABLE (AutomationRecordManager)
    };
} // namespace ostrel::engine
