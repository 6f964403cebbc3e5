#include "ostrel_TrackCompManager.h"

namespace ostrel::engine
{
    TrackCompManager::TrackCompManager (Edit& e)
        : edit (e)
    {
    }

    TrackCompManager::~TrackCompManager() = default;

    void TrackCompManager::initialise (const juce::ValueTree& trackComps)
    {
        state = trackComps;
    }
} // namespace ostrel::engine
