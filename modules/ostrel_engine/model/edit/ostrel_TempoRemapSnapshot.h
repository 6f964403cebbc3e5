#pragma once

#include <optional>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class Edit;
    class TempoSections;
    class TempoSequence;

    /** Keeps what lies on the timeline at its beats while the tempo map changes under it.

        capture() records the beats of the play position and the loop range (and of clips and
        automation points as far as the edit holds them) over the current table; restore()
        rebuilds the table and puts each back at the time of its beat.
    */
    class TempoRemapSnapshot
    {
    public:
        TempoRemapSnapshot() = default;

        /** Records over the edit's tempo sequence. */
        void capture (Edit&);

        /** Rebuilds the edit's tempo map and moves what was captured to its beats. */
        void restore (Edit&);

        /** The same over a given tempo sequence of the edit. */
        void capture (TempoSequence&);
        void restore (TempoSequence&);

        //==============================================================================
        /** Where a clip lies: its time range and the offset of its content. */
        struct ClipPlacement
        {
            core::TimePosition start, end;
            core::TimeDuration offset;
        };

        /** A clip's placement in beats: its start, end and the start of its content (start
            minus offset). */
        struct ClipBeats
        {
            double start = 0.0, end = 0.0, contentStart = 0.0;
        };

        static ClipBeats clipBeatsOf (const ClipPlacement&, const TempoSections&);

        /** The placement a clip takes over a new table, or nothing when it stays where it is:
            a clip whose sync is 1, or one that would move by 1 ms or less in all, stays. A clip
            that follows the tempo (any but an audio clip, or one with autoTempo) takes the times
            of its beats; other audio clips keep their length and offset, starting at the time of
            their start beat limited to 0..172800 s. */
        static std::optional<ClipPlacement> remapClip (const ClipPlacement& current, const ClipBeats&, const TempoSections&, int sync, bool isAudioClip, bool autoTempo);

        //==============================================================================
        /** The loop range (smaller end first) and the play position, in beats. */
        double loopStartBeat = 0.0, loopEndBeat = 0.0;
        double positionBeat = 0.0;
    };
} // namespace ostrel::engine
