#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/midi/ostrel_Musicality.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/model/tracks/ostrel_TrackItem.h>

namespace ostrel::engine
{
    /** One key change of an edit: the view of a "PITCH" element of its pitch sequence.

        From startBeat on, the music is in the key whose root is the MIDI note `pitch`, with the
        scale `scale`; the root's name is spelled with sharps or flats as `accidentalsSharp`
        says. Any change of its element marks the setting as changed.
    */
    class PitchSetting : public TrackItem
        , private juce::ValueTree::Listener
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<PitchSetting>;

        PitchSetting (Edit&, const juce::ValueTree&);
        ~PitchSetting() override;

        /** The root note's name without an octave, such as C# or Db. */
        juce::String getName() const override;

        /** The edit's tempo track, which shows the key changes. */
        Track* getTrack() const override;

        /** From the time of startBeat to the next key change's start, or one second long for the
            last; completes a pending rebuild of the tempo sequence first. */
        ClipPosition getPosition() const override;

        juce::String getSelectableDescription() override;

        /** Stores the pitch limited to 0..127 (undoable). */
        void setPitch (int);

        /** Removes the element from its parent (undoably), unless it is the parent's only child. */
        void remove();

        juce::ValueTree state;

        juce::CachedValue<core::BeatPosition> startBeat;
        juce::CachedValue<int> pitch;
        juce::CachedValue<bool> accidentalsSharp;
        juce::CachedValue<Scale::ScaleType> scale;

    private:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
        void valueTreeParentChanged (juce::ValueTree&) override;

        JUCE_DECLARE_NON_COPYABLE (PitchSetting)
    };
} // namespace ostrel::engine
