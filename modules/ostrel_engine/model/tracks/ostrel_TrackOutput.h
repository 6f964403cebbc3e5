#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

namespace ostrel::engine
{
    class AudioTrack;
    class OutputDevice;
    class Track;

    /** Where an audio track's signal goes: an output device or another audio track of the edit.

        Stored as one line of text, "name" of the "DEVICE" child of the track's "OUTPUTDEVICES"
        element: "track " and an audio-track number, "(default audio output)",
        "(default MIDI output)", or the identifier or name of an output device. A routing that
        would feed a track back into itself is refused. Message thread only.
    */
    class TrackOutput : private juce::ValueTree::Listener
    {
    public:
        /** Finds or makes the track's "OUTPUTDEVICES" and "DEVICE" elements (undoably). The text is
            not interpreted until updateOutput() is called. */
        explicit TrackOutput (AudioTrack&);
        ~TrackOutput() override;

        /** Works out the destination track from the text: a routing to the owner itself, to no
            audio track, or one that would feed the owner back into itself gets none. Unless the
            destination track stayed the same, asks the edit to restart playback, tells the
            owner's listeners and switches the owner's group freeze off. */
        void updateOutput();

        /** The audio track this output feeds, or null (never the owner). */
        AudioTrack* getDestinationTrack() const;

        /** True when the destination track is that track, or its output chain reaches it. */
        bool feedsInto (const Track*) const;

        /** The device the text names (by identifier, else by name). A disabled or missing device
            is passed over for the destination track's device when tracing. */
        OutputDevice* getOutputDevice (bool traceThroughDestinationTracks) const;

        /** Whether this output goes to the device or track that the name denotes; with
            compareDefaultDevices, a default device text and the default device's name match. */
        bool outputsToDevice (const juce::String& deviceName, bool compareDefaultDevices) const;

        /** The text to show for the destination: "Feeds into track N" (with the track's name when
            it has its own), else the device's alias or name, else the stored text. */
        juce::String getDescriptiveOutputName() const;

        /** True when the device is an audio output, or the destination track's audio reaches an
            output. */
        bool canPlayAudio() const;

        /** The destination text. */
        juce::String getOutputName() const { return outputDevice.get(); }

        /** Sets the text to "track " and the track's audio-track number, or empty for null
            (undoably). */
        void setOutputToTrack (AudioTrack*);

        /** Sets the text to "(default MIDI output)" or "(default audio output)" (undoably). */
        void setOutputToDefaultDevice (bool isMidi);

        /** The choices a view offers for the output of the tracks: the two defaults, then every
            enabled wave output, then every enabled MIDI output that no control surface uses. The
            bit of an entry's index is set in the audio or the MIDI flags. Adds nothing when no
            track is given. */
        static void getPossibleOutputDeviceNames (const juce::Array<AudioTrack*>& tracks,
                                                  juce::StringArray& names,
                                                  juce::StringArray& displayNames,
                                                  juce::BigInteger& hasAudio,
                                                  juce::BigInteger& hasMidi);

        juce::ValueTree state;
        AudioTrack& owner;

    private:
        juce::CachedValue<juce::String> outputDevice;
        EditItemID destTrackID;

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

        JUCE_DECLARE_NON_COPYABLE (TrackOutput)
    };
} // namespace ostrel::engine
