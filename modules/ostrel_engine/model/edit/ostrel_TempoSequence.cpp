#include "ostrel_TempoSequence.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoRemapSnapshot.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier TEMPOSEQUENCE ("TEMPOSEQUENCE"), TEMPO ("TEMPO"), TIMESIG ("TIMESIG"),
                startBeat ("startBeat"), numerator ("numerator"), denominator ("denominator");
        } // namespace IDs

        /** The last beat a tempo change can be moved to: 2^27 - 1. */
        constexpr double lastBeat = 134217727.0;

        /** The nearest whole number, halves to the even one. */
        double roundHalfToEven (double x) noexcept
        {
            const auto rounded = std::round (x);

            if (std::abs (x - std::trunc (x)) == 0.5)
                return 2.0 * std::round (x / 2.0);

            return rounded;
        }

        core::BeatPosition beats (double b) { return core::BeatPosition::fromBeats (b); }
        core::TimePosition seconds (double s) { return core::TimePosition::fromSeconds (s); }
    } // namespace

    //==============================================================================
    /** The settings of one element type among the children of "TEMPOSEQUENCE": any change of
        them rebuilds the section table asynchronously, except while the edit loads. */
    template <typename SettingType>
    class TempoSequence::TempoAndTimeSigListBase : public ValueTreeObjectList<SettingType>
        , public juce::AsyncUpdater
    {
    public:
        TempoAndTimeSigListBase (TempoSequence& s, const juce::ValueTree& parentTree, const juce::Identifier& type)
            : ValueTreeObjectList<SettingType> (parentTree)
            , sequence (s)
            , elementType (type)
        {
            this->rebuildObjects();
        }

        ~TempoAndTimeSigListBase() override
        {
            cancelPendingUpdate();
            this->freeObjects();
        }

        bool isSuitableType (const juce::ValueTree& v) const override
        {
            return v.hasType (elementType);
        }

        SettingType* createNewObject (const juce::ValueTree& v) override
        {
            auto* setting = new SettingType (sequence, v);
            setting->incReferenceCount();
            return setting;
        }

        void deleteObject (SettingType* setting) override
        {
            setting->decReferenceCount();
        }

        void newObjectAdded (SettingType*) override { triggerRebuild(); }
        void objectRemoved (SettingType*) override { triggerRebuild(); }
        void objectOrderChanged() override { triggerRebuild(); }

        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&) override
        {
            if (this->isChildTree (v))
                triggerRebuild();
        }

        void handleAsyncUpdate() override
        {
            sequence.rebuildSections();
        }

        /** Runs a pending rebuild now. */
        void flush()
        {
            if (isUpdatePending())
            {
                cancelPendingUpdate();
                handleAsyncUpdate();
            }
        }

        TempoSequence& sequence;
        const juce::Identifier elementType;

    private:
        void triggerRebuild()
        {
            if (! sequence.edit.isLoading())
                triggerAsyncUpdate();
        }
    };

    class TempoSequence::TempoSettingList : public TempoAndTimeSigListBase<TempoSetting>
    {
    public:
        TempoSettingList (TempoSequence& s, const juce::ValueTree& v)
            : TempoAndTimeSigListBase (s, v, IDs::TEMPO)
        {
        }
    };

    class TempoSequence::TimeSigList : public TempoAndTimeSigListBase<TimeSigSetting>
    {
    public:
        TimeSigList (TempoSequence& s, const juce::ValueTree& v)
            : TempoAndTimeSigListBase (s, v, IDs::TIMESIG)
        {
        }
    };

    //==============================================================================
    TempoSequence::TempoSequence (Edit& e)
        : edit (e)
    {
        // 120 bpm in 4/4 from beat 0, beats following the time signature
        sections = TempoSections::build ({}, {}, {}, true);
    }

    TempoSequence::~TempoSequence()
    {
        cancelPendingUpdate();
        notifyListenersOfDeletion();
        sections = {};
        timeSigs.reset();
        tempos.reset();
    }

    juce::String TempoSequence::getSelectableDescription()
    {
        return TRANS ("Tempo Curve");
    }

    //==============================================================================
    void TempoSequence::setState (const juce::ValueTree& v)
    {
        timeSigs.reset();
        tempos.reset();

        state = v;
        tempos = std::make_unique<TempoSettingList> (*this, state);
        timeSigs = std::make_unique<TimeSigList> (*this, state);

        if (getNumTempos() == 0)
            insertTempoAt ({}, nullptr);

        if (getNumTimeSigs() == 0)
            insertTimeSig ({}, nullptr);

        // The first of each starts the edit; later tempos never start before earlier ones, and
        // each time signature lasts at least one beat. These repairs go into no undo history.
        auto settle = [] (auto& value, core::BeatPosition lowest, bool exactly)
        {
            if (exactly ? value.get() != lowest : value.get() < lowest)
                value.setValue (lowest, nullptr);
        };

        auto tempoList = getTempos();

        for (int i = 0; i < tempoList.size(); ++i)
            settle (tempoList[i]->startBeat, i == 0 ? beats (0.0) : tempoList[i - 1]->startBeat.get(), i == 0);

        auto timeSigList = getTimeSigs();

        for (int i = 0; i < timeSigList.size(); ++i)
            settle (timeSigList[i]->startBeat,
                    i == 0 ? beats (0.0) : timeSigList[i - 1]->startBeat.get() + core::BeatDuration::fromBeats (1.0),
                    i == 0);

        rebuildSections();
    }

    void TempoSequence::resetToDefault()
    {
        setState (juce::ValueTree (IDs::TEMPOSEQUENCE));
    }

    //==============================================================================
    int TempoSequence::getNumTempos() const
    {
        return tempos != nullptr ? tempos->objects.size() : 0;
    }

    TempoSetting* TempoSequence::getTempo (int index) const
    {
        return tempos != nullptr ? tempos->objects[index] : nullptr;
    }

    juce::Array<TempoSetting*> TempoSequence::getTempos() const
    {
        return tempos != nullptr ? tempos->objects : juce::Array<TempoSetting*>();
    }

    int TempoSequence::getNumTimeSigs() const
    {
        return timeSigs != nullptr ? timeSigs->objects.size() : 0;
    }

    TimeSigSetting* TempoSequence::getTimeSig (int index) const
    {
        return timeSigs != nullptr ? timeSigs->objects[index] : nullptr;
    }

    juce::Array<TimeSigSetting*> TempoSequence::getTimeSigs() const
    {
        return timeSigs != nullptr ? timeSigs->objects : juce::Array<TimeSigSetting*>();
    }

    //==============================================================================
    TempoSetting& TempoSequence::getTempoAt (core::TimePosition t)
    {
        flushPendingUpdates();
        jassert (getNumTempos() > 0); // a sequence with a state always has a tempo

        auto& list = tempos->objects;

        for (int i = list.size(); --i > 0;)
            if (list.getUnchecked (i)->startTime <= t)
                return *list.getUnchecked (i);

        return *list.getFirst();
    }

    double TempoSequence::getBpmAt (core::TimePosition t)
    {
        flushPendingUpdates();

        if (sections.sections.empty())
            return 120.0;

        return sections.sections[sections.indexOfSectionAtTime (t.inSeconds())].bpm;
    }

    int TempoSequence::indexOfTempo (const TempoSetting* tempo) const
    {
        return tempos != nullptr ? tempos->objects.indexOf (const_cast<TempoSetting*> (tempo)) : -1;
    }

    int TempoSequence::indexOfTempoFrom (core::TimePosition t)
    {
        flushPendingUpdates();

        const auto list = getTempos();

        for (int i = 0; i < list.size(); ++i)
            if (list.getUnchecked (i)->startTime >= t)
                return i;

        return list.size();
    }

    int TempoSequence::countTemposInRange (core::TimeRange range)
    {
        flushPendingUpdates();

        int count = 0;

        for (auto* tempo : getTempos())
            if (tempo->startTime >= range.getStart() && tempo->startTime < range.getEnd())
                ++count;

        return count;
    }

    core::BeatPosition TempoSequence::toBeats (core::TimePosition t)
    {
        flushPendingUpdates();
        return beats (sections.timeToBeats (t.inSeconds()));
    }

    core::BeatRange TempoSequence::toBeats (core::TimeRange range)
    {
        return core::BeatRange::between (toBeats (range.getStart()), toBeats (range.getEnd()));
    }

    core::BeatPosition TempoSequence::toBeats (BarBeatPosition position)
    {
        flushPendingUpdates();
        return beats (sections.barsBeatsToBeats (position));
    }

    core::TimePosition TempoSequence::toTime (core::BeatPosition b)
    {
        flushPendingUpdates();
        return seconds (sections.beatsToTime (b.inBeats()));
    }

    core::TimeRange TempoSequence::toTime (core::BeatRange range)
    {
        return core::TimeRange::between (toTime (range.getStart()), toTime (range.getEnd()));
    }

    //==============================================================================
    TimeSigSetting& TempoSequence::getTimeSigAt (core::TimePosition t) const
    {
        jassert (getNumTimeSigs() > 0); // a sequence with a state always has a time signature

        auto& list = timeSigs->objects;
        return *list.getUnchecked (indexOfTimeSigAt (t));
    }

    TimeSigSetting* TempoSequence::getTimeSigAtBeat (core::BeatPosition b) const
    {
        const auto list = getTimeSigs();

        for (int i = list.size(); --i > 0;)
            if (list.getUnchecked (i)->startBeat.get() <= b)
                return list.getUnchecked (i);

        return list.getFirst();
    }

    int TempoSequence::indexOfTimeSigAt (core::TimePosition t) const
    {
        const auto list = getTimeSigs();

        for (int i = list.size(); --i > 0;)
            if (list.getUnchecked (i)->startTime <= t)
                return i;

        return 0;
    }

    int TempoSequence::indexOfTimeSig (const TimeSigSetting* timeSig) const
    {
        return timeSigs != nullptr ? timeSigs->objects.indexOf (const_cast<TimeSigSetting*> (timeSig)) : -1;
    }

    bool TempoSequence::isTripletsAtTime (core::TimePosition t) const
    {
        return getTimeSigAt (t).triplets.get();
    }

    //==============================================================================
    TempoSetting::Ptr TempoSequence::insertTempoAt (core::TimePosition t, juce::UndoManager* um)
    {
        const auto bpm = getBpmAt (t);
        const auto beat = getNumTempos() == 0 ? 0.0 : roundHalfToEven (toBeats (t).inBeats());

        return insertTempo (beats (beat), bpm, 1.0f, um);
    }

    TempoSetting::Ptr TempoSequence::insertTempo (core::BeatPosition beat, double bpm, float curve, juce::UndoManager* um)
    {
        jassert (state.isValid());

        auto tempoInEffectAt = [this] (core::BeatPosition b) -> TempoSetting*
        {
            const auto list = getTempos();

            for (int i = list.size(); --i > 0;)
                if (list.getUnchecked (i)->startBeat.get() <= b)
                    return list.getUnchecked (i);

            return list.getFirst();
        };

        int index = -1;

        if (auto* current = tempoInEffectAt (beat))
            index = state.indexOf (current->state) + 1; // at the front when it isn't a child

        state.addChild (TempoSetting::create (beat, bpm, curve), index, um);

        return tempoInEffectAt (beat);
    }

    void TempoSequence::removeTempo (int index, bool remapEditPositions)
    {
        if (index <= 0 || index >= getNumTempos())
            return;

        std::optional<TempoRemapSnapshot> snapshot;

        if (remapEditPositions)
            snapshot.emplace().capture (*this);

        state.removeChild (getTempo (index)->state, &edit.getUndoManager());

        if (snapshot)
            snapshot->restore (*this);
    }

    void TempoSequence::removeTemposBetween (core::TimeRange range, bool remapEditPositions)
    {
        flushPendingUpdates();

        std::optional<TempoRemapSnapshot> snapshot;

        if (remapEditPositions)
            snapshot.emplace().capture (*this);

        for (int i = getNumTempos(); --i > 0;)
        {
            auto* tempo = getTempo (i);

            if (tempo->startTime >= range.getStart() && tempo->startTime < range.getEnd())
                removeTempo (i, false);
        }

        if (snapshot)
            snapshot->restore (*this);
    }

    void TempoSequence::moveTempoStart (int index, core::BeatDuration delta, bool snapToBeat)
    {
        if (index < 1 || delta.inBeats() == 0.0 || index >= getNumTempos())
            return;

        auto* tempo = getTempo (index);
        const auto lowest = getTempo (index - 1)->startBeat.get().inBeats();
        const auto highest = index + 1 < getNumTempos() ? getTempo (index + 1)->startBeat.get().inBeats() : lastBeat;

        auto newBeat = tempo->startBeat.get().inBeats() + delta.inBeats();

        if (newBeat < lowest)
            newBeat = lowest;
        else if (newBeat > highest)
            newBeat = highest;

        if (snapToBeat)
            newBeat = roundHalfToEven (newBeat);

        tempo->set (beats (newBeat), tempo->bpm.get(), tempo->curve.get(), false);
    }

    void TempoSequence::deleteRange (core::TimeRange range)
    {
        const auto beatRange = toBeats (range);
        const auto length = beatRange.getLength();

        removeTemposBetween (range, false);
        removeTimeSigsBetween (range);
        flushPendingUpdates();

        // the changes that followed the range, found before any of them moves
        const auto t = toTime (beatRange.getStart());
        const auto firstTimeSigAfter = indexOfTimeSigAt (t) + 1;
        const auto firstTempoAfter = indexOfTempoFrom (t);

        for (int i = firstTimeSigAfter; i < getNumTimeSigs(); ++i)
            moveTimeSigStart (i, -length, false);

        for (int i = firstTempoAfter; i < getNumTempos(); ++i)
            moveTempoStart (i, -length, false);
    }

    //==============================================================================
    TimeSigSetting::Ptr TempoSequence::insertTimeSig (core::TimePosition t, juce::UndoManager* um)
    {
        jassert (state.isValid());

        juce::ValueTree element (IDs::TIMESIG);
        element.setProperty (IDs::numerator, 4, nullptr);
        element.setProperty (IDs::denominator, 4, nullptr);
        int index = -1;
        double beat = 0.0;

        if (getNumTimeSigs() > 0)
        {
            flushPendingUpdates();
            beat = roundHalfToEven (sections.timeToBeats (t.inSeconds()));

            auto* inEffect = getTimeSigAtBeat (beats (beat));

            if (inEffect->startBeat.get() == beats (beat))
                return inEffect;

            element = inEffect->state.createCopy();
            index = state.indexOf (inEffect->state) + 1;
        }

        element.setProperty (IDs::startBeat, beat, nullptr);
        state.addChild (element, index, um);

        return getTimeSigAtBeat (beats (beat));
    }

    void TempoSequence::removeTimeSigsBetween (core::TimeRange range)
    {
        for (int i = getNumTimeSigs(); --i > 0;)
        {
            auto* timeSig = getTimeSig (i);
            const auto start = timeSig->getPosition().getStart();

            if (start >= range.getStart() && start < range.getEnd())
                state.removeChild (timeSig->state, &edit.getUndoManager());
        }
    }

    void TempoSequence::moveTimeSigStart (int index, core::BeatDuration delta, bool snapToBeat)
    {
        if (index < 1 || delta.inBeats() == 0.0 || index >= getNumTimeSigs())
            return;

        const auto previous = getTimeSig (index - 1)->startBeat.get().inBeats();
        const auto next = index + 1 < getNumTimeSigs() ? getTimeSig (index + 1)->startBeat.get().inBeats() : lastBeat;

        if (next < previous + 2.0)
            return; // no room

        auto* timeSig = getTimeSig (index);
        timeSig->startBeat.forceUpdateOfCachedValue();

        auto newBeat = timeSig->startBeat.get().inBeats() + delta.inBeats();

        if (snapToBeat)
            newBeat = roundHalfToEven (newBeat);

        timeSig->startBeat = beats (std::clamp (newBeat, previous + 1.0, next - 1.0));
    }

    //==============================================================================
    void TempoSequence::rebuildSections()
    {
        if (tempos != nullptr)
            tempos->cancelPendingUpdate();

        if (timeSigs != nullptr)
            timeSigs->cancelPendingUpdate();

        std::vector<TempoSections::TempoChange> tempoChanges;
        std::vector<TempoSections::TimeSigChange> timeSigChanges;

        for (auto* t : getTempos())
            tempoChanges.push_back ({ t->startBeat.get().inBeats(), t->bpm.get(), t->curve.get() });

        for (auto* t : getTimeSigs())
            timeSigChanges.push_back ({ t->startBeat.get().inBeats(), t->numerator.get(), t->denominator.get(), t->triplets.get() });

        // Key changes come from the edit's pitch sequence; without one the key is C from beat 0.
        edit.pitchSequence.cancelPendingRebuild();
        std::vector<TempoSections::KeyChange> keyChanges;

        for (auto* p : edit.pitchSequence.getPitches())
            keyChanges.push_back ({ p->startBeat.get().inBeats(), p->pitch.get(), static_cast<int> (p->scale.get()) });

        const auto beatLengthDependsOnTimeSignature = edit.engine.getEngineBehaviour().beatLengthDependsOnTimeSignature();
        auto newTable = TempoSections::build (std::move (tempoChanges), std::move (timeSigChanges), std::move (keyChanges), beatLengthDependsOnTimeSignature);

        for (auto* t : getTempos())
            t->startTime = seconds (newTable.beatsToTime (t->startBeat.get().inBeats()));

        for (auto* t : getTimeSigs())
            t->startTime = seconds (newTable.beatsToTime (t->startBeat.get().inBeats()));

        triggerAsyncUpdate();

        {
            // The audio callback runs under this lock: it sees either the old table or the new one.
            const juce::ScopedLock sl (edit.engine.getDeviceManager().getAudioCallbackLock());
            std::swap (sections.sections, newTable.sections);
            std::swap (sections.hash, newTable.hash);
        }

        // newTable now holds the old sections, freed here outside the lock
    }

    bool TempoSequence::isMessageThread() const
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm == nullptr || mm->isThisTheMessageThread();
    }

    void TempoSequence::flushPendingUpdates()
    {
        // A rebuild reads lists that belong to the message thread; other threads get the
        // current table.
        if (! isMessageThread())
            return;

        if (tempos != nullptr)
            tempos->flush();

        if (timeSigs != nullptr)
            timeSigs->flush();

        edit.pitchSequence.flushPendingRebuild();
    }

    void TempoSequence::handleAsyncUpdate()
    {
        edit.notifyClipsOfTempoOrPitchChange();
        changed();
    }
} // namespace ostrel::engine
