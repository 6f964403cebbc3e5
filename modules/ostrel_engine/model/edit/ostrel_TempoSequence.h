#pragma once

#include <ostrel_engine/model/edit/ostrel_TempoSections.h>

namespace ostrel::engine
{
    class Edit;

    /** The tempo map of an edit: keeps the table of tempo sections over which positions are
        converted between seconds, beats and bars.

        The table starts as one section of 120 bpm in 4/4 from time 0.
    */
    class TempoSequence
    {
    public:
        explicit TempoSequence (Edit&);
        ~TempoSequence();

        Edit& edit;

        /** Completes any pending rebuild of the section table at once, so that the table read
            next is current. Message thread. */
        void flushPendingUpdates();

        /** The current section table, for conversions and cursors. The audio thread may read it;
            on the message thread, call flushPendingUpdates() first. */
        const TempoSections& getTempoSections() const noexcept { return sections; }

    private:
        TempoSections sections;

        TempoSequence (const TempoSequence&) = delete;
        TempoSequence& operator= (const TempoSequence&) = delete;
    };
} // namespace ostrel::engine
