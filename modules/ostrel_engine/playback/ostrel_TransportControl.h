#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class Edit;
    class Engine;

    /** The transport of one edit: its play position and loop range, kept in the edit's "TRANSPORT" tree. */
    class TransportControl
    {
    public:
        TransportControl (Edit&, const juce::ValueTree& transportState);
        ~TransportControl();

        Engine& engine;
        Edit& edit;
        juce::ValueTree state;

        core::TimePosition getPosition() const;
        void setPosition (core::TimePosition);

        /** The range between the two loop points, the smaller first. */
        core::TimeRange getLoopRange() const;
        void setLoopRange (core::TimeRange);

        /** Told that the edit changed in a way that needs a new playback graph: rebuilds it when
            idle, otherwise marks it for rebuilding. Without a playback context there is nothing
            to rebuild. */
        void editHasChanged();

        /** Deletes the edit's playback context and its graph; safe when there is none. */
        void freePlaybackContext();

    private:
        JUCE_DECLARE_NON_COPYABLE (TransportControl)
    };
} // namespace ostrel::engine
