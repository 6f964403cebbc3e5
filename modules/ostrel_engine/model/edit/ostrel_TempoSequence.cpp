#include "ostrel_TempoSequence.h"

namespace ostrel::engine
{
    TempoSequence::TempoSequence (Edit& e)
        : edit (e)
    {
        // 120 bpm in 4/4 from beat 0: a beat is a quarter note of 0.5 s whatever the beat-length policy
        sections.sections.push_back (TempoSections::Section {});
    }

    TempoSequence::~TempoSequence() = default;

    void TempoSequence::flushPendingUpdates()
    {
        // Rebuilds are only ever requested by the tempo and time-signature lists; without them
        // nothing can be pending.
    }
} // namespace ostrel::engine
