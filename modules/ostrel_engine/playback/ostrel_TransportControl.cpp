#include "ostrel_TransportControl.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier positionID ("position"), loopPoint1ID ("loopPoint1"), loopPoint2ID ("loopPoint2");

        core::TimePosition readTime (const juce::ValueTree& v, const juce::Identifier& id)
        {
            return core::TimePosition::fromSeconds (static_cast<double> (v.getProperty (id, 0.0)));
        }
    } // namespace

    TransportControl::TransportControl (Edit& e, const juce::ValueTree& transportState)
        : engine (e.engine)
        , edit (e)
        , state (transportState)
    {
    }

    TransportControl::~TransportControl() = default;

    core::TimePosition TransportControl::getPosition() const
    {
        return readTime (state, positionID);
    }

    void TransportControl::setPosition (core::TimePosition t)
    {
        state.setProperty (positionID, t.inSeconds(), nullptr);
    }

    core::TimeRange TransportControl::getLoopRange() const
    {
        return core::TimeRange::between (readTime (state, loopPoint1ID), readTime (state, loopPoint2ID));
    }

    void TransportControl::setLoopRange (core::TimeRange range)
    {
        state.setProperty (loopPoint1ID, range.getStart().inSeconds(), nullptr);
        state.setProperty (loopPoint2ID, range.getEnd().inSeconds(), nullptr);
    }

    void TransportControl::editHasChanged()
    {
        // No playback context is made for an edit yet, so there is no graph to rebuild.
    }

    void TransportControl::freePlaybackContext()
    {
        // No playback context is made for an edit yet.
    }
} // namespace ostrel::engine
