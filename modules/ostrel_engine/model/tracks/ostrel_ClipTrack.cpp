#include "ostrel_ClipTrack.h"

namespace ostrel::engine
{
    ClipTrack::ClipTrack (Edit& e, const juce::ValueTree& v, bool hasModifierList)
        : Track (e, v, hasModifierList)
    {
    }

    ClipTrack::~ClipTrack() = default;
} // namespace ostrel::engine
