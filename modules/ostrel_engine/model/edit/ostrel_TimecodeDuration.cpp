#include "ostrel_TimecodeDuration.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    TimecodeDuration::TimecodeDuration (Edit& edit, core::TimePosition start, core::TimePosition end)
        : seconds (end - start)
        , beats (edit.tempoSequence.toBeats (end) - edit.tempoSequence.toBeats (start))
    {
        auto& sequence = edit.tempoSequence;

        if (auto* timeSig = sequence.getTimeSig (sequence.indexOfTimeSigAt (start)))
            beatsPerBar = timeSig->numerator.get();
    }

    TimecodeDuration TimecodeDuration::fromSeconds (core::TimeDuration d)
    {
        TimecodeDuration result;
        result.seconds = d;
        return result;
    }

    TimecodeDuration TimecodeDuration::fromBeats (core::BeatDuration d, int numBeatsPerBar)
    {
        TimecodeDuration result;
        result.beats = d;
        result.beatsPerBar = numBeatsPerBar;
        return result;
    }
} // namespace ostrel::engine
