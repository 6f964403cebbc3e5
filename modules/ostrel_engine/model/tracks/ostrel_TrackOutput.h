#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

namespace ostrel::engine
{
    class AudioTrack;
    class Track;

    /** Where an audio track's signal goes: an output device or another audio track of the edit.

        Stored as one line of text, "name" of the "DEVICE" child of the track's "OUTPUTDEVICES"
        element: "track " and an audio-track number, "(default audio output)",
        "(default MIDI output)", or the identifier or name of an output device.
    */
    class TrackOutput : private juce::ValueTree::Listener
    {
    public:
        /** Finds or makes the track's "OUTPUTDEVICES" and "DEVICE" elements (undoably). The text is
            not interpreted until updateOutput() is called. */
        explicit TrackOutput (AudioTrack&);
        ~TrackOutput() override;

        /** Works out the destination track from the text: a routing that would feed the owner
            back into itself gets none. Unless the destination track stayed the same, asks the
            edit to restart playback and tells the owner's listeners. */
        void updateOutput();

        /** The audio track this output feeds, or null (never the owner). */
        AudioTrack* getDestinationTrack() const;

        /** True when the destination track is that track, or its output chain reaches it. */
        bool feedsInto (const Track*) const;

        /** The destination text. */
        juce::String getOutputName() const { return outputDevice.get(); }

        /** Sets the text to "(default MIDI output)" or "(default audio output)" (undoably). */
        void setOutputToDefaultDevice (bool isMidi);

        juce::ValueTree state;
        AudioTrack& owner;

    private:
        juce::CachedValue<juce::String> outputDevice;
        EditItemID destTrackID;

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

        JUCE_DECLARE_NON_COPYABLE (TrackOutput)
    };
} // namespace ostrel::engine
