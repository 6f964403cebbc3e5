#include "ostrel_ClipOwner.h"

namespace ostrel::engine
{
    ClipOwner::ClipOwner() = default;
    ClipOwner::~ClipOwner() = default;

    juce::Array<Clip*> ClipOwner::getClips() const
    {
        // The clip list that keeps the clip objects is made by initialiseClipList with the clip
        // factory; an owner without one holds no clip objects.
        return {};
    }
} // namespace ostrel::engine
