#include "ostrel_PitchSequence.h"

namespace ostrel::engine
{
    PitchSequence::PitchSequence() = default;
    PitchSequence::~PitchSequence() = default;

    void PitchSequence::initialise (Edit& e, const juce::ValueTree& v)
    {
        edit = &e;
        state = v;
    }
} // namespace ostrel::engine
