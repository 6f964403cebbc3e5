#include "ostrel_TempoRemapSnapshot.h"

#include <algorithm>
#include <cmath>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

namespace ostrel::engine
{
    void TempoRemapSnapshot::capture (Edit& edit)
    {
        capture (edit.tempoSequence);
    }

    void TempoRemapSnapshot::restore (Edit& edit)
    {
        restore (edit.tempoSequence);
    }

    void TempoRemapSnapshot::capture (TempoSequence& sequence)
    {
        sequence.flushPendingUpdates();
        auto& table = sequence.getTempoSections();
        auto& transport = sequence.edit.getTransport();

        const auto loop = transport.getLoopRange();
        loopStartBeat = table.timeToBeats (loop.getStart().inSeconds());
        loopEndBeat = table.timeToBeats (loop.getEnd().inSeconds());
        positionBeat = table.timeToBeats (transport.getPosition().inSeconds());
    }

    void TempoRemapSnapshot::restore (TempoSequence& sequence)
    {
        sequence.rebuildSections();
        auto& table = sequence.getTempoSections();
        auto& transport = sequence.edit.getTransport();

        transport.setPosition (core::TimePosition::fromSeconds (table.beatsToTime (positionBeat)));
        transport.setLoopRange (core::TimeRange::between (core::TimePosition::fromSeconds (table.beatsToTime (loopStartBeat)),
                                                          core::TimePosition::fromSeconds (table.beatsToTime (loopEndBeat))));
    }

    //==============================================================================
    TempoRemapSnapshot::ClipBeats TempoRemapSnapshot::clipBeatsOf (const ClipPlacement& p, const TempoSections& table)
    {
        return { table.timeToBeats (p.start.inSeconds()),
                 table.timeToBeats (p.end.inSeconds()),
                 table.timeToBeats ((p.start - p.offset).inSeconds()) };
    }

    std::optional<TempoRemapSnapshot::ClipPlacement> TempoRemapSnapshot::remapClip (const ClipPlacement& current, const ClipBeats& beats, const TempoSections& table, int sync, bool isAudioClip, bool autoTempo)
    {
        const auto newStart = table.beatsToTime (beats.start);
        const auto newEnd = table.beatsToTime (beats.end);
        const auto newOffset = newStart - table.beatsToTime (beats.contentStart);

        const auto movement = std::abs (current.end.inSeconds() - newEnd) + std::abs (current.start.inSeconds() - newStart) + std::abs (current.offset.inSeconds() - newOffset);

        if (movement <= 0.001 || sync == 1)
            return {};

        if (! isAudioClip || autoTempo)
            return ClipPlacement { core::TimePosition::fromSeconds (newStart),
                                   core::TimePosition::fromSeconds (newEnd),
                                   core::TimeDuration::fromSeconds (newOffset) };

        // an audio clip that doesn't follow the tempo keeps its length in seconds
        const auto start = core::TimePosition::fromSeconds (std::clamp (newStart, 0.0, 172800.0));
        return ClipPlacement { start, start + (current.end - current.start), current.offset };
    }
} // namespace ostrel::engine
