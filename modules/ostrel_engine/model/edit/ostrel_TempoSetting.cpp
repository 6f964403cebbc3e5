#include "ostrel_TempoSetting.h"

#include <optional>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoRemapSnapshot.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier TEMPO ("TEMPO"), startBeat ("startBeat"), bpm ("bpm"), curve ("curve");
        } // namespace IDs
    }     // namespace

    TempoSetting::TempoSetting (TempoSequence& sequence, const juce::ValueTree& v)
        : ownerSequence (sequence)
        , state (v)
    {
        auto* um = &sequence.edit.getUndoManager();
        startBeat.referTo (state, IDs::startBeat, um, core::BeatPosition());
        bpm.referTo (state, IDs::bpm, um, 120.0);
        curve.referTo (state, IDs::curve, um, 0.0f);
    }

    TempoSetting::~TempoSetting()
    {
        notifyListenersOfDeletion();
    }

    juce::ValueTree TempoSetting::create (core::BeatPosition beat, double bpmValue, float curveValue)
    {
        return juce::ValueTree (IDs::TEMPO, { { IDs::startBeat, beat.inBeats() }, { IDs::bpm, bpmValue }, { IDs::curve, curveValue } });
    }

    void TempoSetting::set (core::BeatPosition newStartBeat, double newBpm, float newCurve, bool remapEditPositions)
    {
        startBeat.forceUpdateOfCachedValue();
        bpm.forceUpdateOfCachedValue();
        curve.forceUpdateOfCachedValue();

        newBpm = TempoSections::limitBpm (newBpm);
        newCurve = juce::jlimit (-1.0f, 1.0f, newCurve);

        if (newBpm == bpm.get() && newCurve == curve.get() && newStartBeat == startBeat.get())
            return;

        std::optional<TempoRemapSnapshot> snapshot;

        if (remapEditPositions)
            snapshot.emplace().capture (ownerSequence);

        bpm = newBpm;
        curve = newCurve;
        startBeat = newStartBeat;
        changed();

        if (snapshot)
            snapshot->restore (ownerSequence);
    }

    TimeSigSetting& TempoSetting::getTimeSigHere() const
    {
        auto* timeSig = ownerSequence.getTimeSigAtBeat (startBeat.get());
        jassert (timeSig != nullptr); // a sequence with a state always has a time signature
        return *timeSig;
    }

    juce::String TempoSetting::getSelectableDescription()
    {
        return TRANS ("Tempo");
    }
} // namespace ostrel::engine
