#include "ostrel_PitchSetting.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_PitchSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier startBeat ("startBeat"), pitch ("pitch"), accidentalsSharp ("accidentalsSharp"),
                scale ("scale");
        } // namespace IDs
    }     // namespace

    PitchSetting::PitchSetting (Edit& e, const juce::ValueTree& v)
        : TrackItem (e, EditItemID(), Type::pitch)
        , state (v)
    {
        auto* um = &e.getUndoManager();
        startBeat.referTo (state, IDs::startBeat, um, core::BeatPosition());
        pitch.referTo (state, IDs::pitch, um, 60);
        accidentalsSharp.referTo (state, IDs::accidentalsSharp, um, true);
        scale.referTo (state, IDs::scale, um, Scale::major);

        state.addListener (this);
    }

    PitchSetting::~PitchSetting()
    {
        notifyListenersOfDeletion();
        state.removeListener (this);
    }

    juce::String PitchSetting::getName() const
    {
        return juce::MidiMessage::getMidiNoteName (pitch.get(), accidentalsSharp.get(), false, 4);
    }

    Track* PitchSetting::getTrack() const
    {
        return edit.getTempoTrack();
    }

    ClipPosition PitchSetting::getPosition() const
    {
        auto& tempo = edit.tempoSequence;
        const auto start = tempo.toTime (startBeat.get());
        auto end = start + core::TimeDuration::fromSeconds (1.0);

        auto& sequence = edit.pitchSequence;
        const auto index = sequence.indexOfPitch (this);

        if (index >= 0)
            if (auto* next = sequence.getPitch (index + 1))
                end = tempo.toTime (next->startBeat.get());

        return { core::TimeRange::between (start, std::max (start, end)), {} };
    }

    juce::String PitchSetting::getSelectableDescription()
    {
        return TRANS ("Key");
    }

    void PitchSetting::setPitch (int newPitch)
    {
        pitch = juce::jlimit (0, 127, newPitch);
    }

    void PitchSetting::remove()
    {
        auto parent = state.getParent();

        if (parent.isValid() && parent.getNumChildren() > 1)
            parent.removeChild (state, &edit.getUndoManager());
    }

    void PitchSetting::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) { changed(); }
    void PitchSetting::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) { changed(); }
    void PitchSetting::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) { changed(); }
    void PitchSetting::valueTreeChildOrderChanged (juce::ValueTree&, int, int) { changed(); }
    void PitchSetting::valueTreeParentChanged (juce::ValueTree&) { changed(); }
} // namespace ostrel::engine
