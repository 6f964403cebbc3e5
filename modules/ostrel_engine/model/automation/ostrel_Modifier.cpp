#include "ostrel_Modifier.h"

namespace ostrel::engine
{
    Modifier::Modifier (Edit& e, const juce::ValueTree& v)
        : AutomatableEditItem (e, v)
        , state (v)
    {
    }

    Modifier::~Modifier() = default;
} // namespace ostrel::engine
