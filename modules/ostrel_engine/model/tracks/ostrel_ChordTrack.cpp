#include "ostrel_ChordTrack.h"

#include <algorithm>
#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    ChordTrack::ChordTrack (Edit& e, const juce::ValueTree& v)
        : ClipTrack (e, v, false)
    {
    }

    ChordTrack::~ChordTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String ChordTrack::getName() const { return Track::getName(); }
    juce::String ChordTrack::getSelectableDescription() { return TRANS ("Chord Track"); }
    bool ChordTrack::canContainPlugin (Plugin*) const { return false; }

    juce::String ChordTrack::getOverlapWarning() const
    {
        const auto clips = getClips();

        for (int i = 0; i < clips.size(); ++i)
        {
            const auto a = clips.getUnchecked (i)->getPosition();

            for (int j = i + 1; j < clips.size(); ++j)
            {
                const auto b = clips.getUnchecked (j)->getPosition();
                const auto tolerance = core::TimeDuration::fromSeconds (std::min (b.getLength().inSeconds() / 2.0, 0.0001));

                if (a.getEnd() > b.getStart() + tolerance && a.getStart() < b.getEnd() - tolerance)
                    return TRANS ("This track contains overlapping chords. Portions of some chord are ignored.");
            }
        }

        return {};
    }
} // namespace ostrel::engine
