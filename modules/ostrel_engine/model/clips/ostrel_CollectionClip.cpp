#include "ostrel_CollectionClip.h"

#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    CollectionClip::CollectionClip (Track& t)
        : TrackItem (t.edit, EditItemID(), Type::collection)
        , track (t)
    {
    }

    CollectionClip::~CollectionClip()
    {
        notifyListenersOfDeletion();
    }

    juce::String CollectionClip::getName() const
    {
        return TRANS ("Collection Clip");
    }

    juce::String CollectionClip::getSelectableDescription()
    {
        return TRANS ("Collection clips");
    }

    void CollectionClip::addClip (Clip* clip)
    {
        if (clip != nullptr)
            clips.addIfNotAlreadyThere (clip);
    }

    void CollectionClip::removeClip (Clip* clip)
    {
        if (dragging)
            return;

        clips.removeObject (clip);

        while (clips.contains (clip))
            clips.removeObject (clip);

        clips.minimiseStorageOverheads();
    }

    void CollectionClip::updatePosition()
    {
        if (clips.isEmpty())
            return;

        auto start = clips.getFirst()->getPosition().getStart();
        auto end = clips.getFirst()->getPosition().getEnd();

        for (auto* c : clips)
        {
            const auto pos = c->getPosition();
            start = std::min (start, pos.getStart());
            end = std::max (end, pos.getEnd());
        }

        range = core::TimeRange::between (start, end);
    }
} // namespace ostrel::engine
