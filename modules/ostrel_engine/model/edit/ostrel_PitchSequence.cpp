#include "ostrel_PitchSequence.h"

#include <cmath>
#include <juce_events/juce_events.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier PITCH ("PITCH"), startBeat ("startBeat"), pitch ("pitch");
        } // namespace IDs

        constexpr double maxStartBeat = 10000000000.0;

        /** The nearest whole number, halves to the even one. */
        double roundHalfToEven (double x) noexcept
        {
            if (std::abs (x - std::trunc (x)) == 0.5)
                return 2.0 * std::round (x / 2.0);

            return std::round (x);
        }

        /** Orders elements by their "startBeat". */
        struct StartBeatComparator
        {
            static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
            {
                const double ba = a.getProperty (IDs::startBeat), bb = b.getProperty (IDs::startBeat);
                return ba < bb ? -1 : (bb < ba ? 1 : 0);
            }
        };
    } // namespace

    //==============================================================================
    /** The key-change objects of the "PITCH" children. */
    class PitchSequence::PitchList : public ValueTreeObjectList<PitchSetting>
        , public juce::AsyncUpdater
    {
    public:
        PitchList (Edit& e, const juce::ValueTree& v)
            : ValueTreeObjectList<PitchSetting> (v)
            , edit (e)
        {
            rebuildObjects();
        }

        ~PitchList() override
        {
            cancelPendingUpdate();
            freeObjects();
        }

        bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (IDs::PITCH); }

        PitchSetting* createNewObject (const juce::ValueTree& v) override
        {
            auto* setting = new PitchSetting (edit, v);
            setting->incReferenceCount();
            return setting;
        }

        void deleteObject (PitchSetting* setting) override { setting->decReferenceCount(); }

        void newObjectAdded (PitchSetting*) override { triggerRebuild(); }
        void objectRemoved (PitchSetting*) override { triggerRebuild(); }
        void objectOrderChanged() override { triggerRebuild(); }

        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&) override
        {
            if (isChildTree (v))
                triggerRebuild();
        }

        void handleAsyncUpdate() override
        {
            edit.tempoSequence.rebuildSections();
        }

        Edit& edit;

    private:
        void triggerRebuild()
        {
            if (! edit.isLoading())
                triggerAsyncUpdate();
        }
    };

    //==============================================================================
    PitchSequence::PitchSequence() = default;

    PitchSequence::~PitchSequence()
    {
        list.reset();
    }

    void PitchSequence::initialise (Edit& e, const juce::ValueTree& v)
    {
        list.reset();

        edit = &e;
        state = v;
        list = std::make_unique<PitchList> (e, state);

        if (getNumPitches() == 0)
            insertPitch (core::BeatPosition(), 60);

        // Putting a loaded sequence in order is a repair, not a user's change: no undo step.
        sortEvents (nullptr);
    }

    void PitchSequence::copyFrom (const PitchSequence& other)
    {
        state.copyPropertiesAndChildrenFrom (other.state, nullptr);
    }

    //==============================================================================
    int PitchSequence::getNumPitches() const
    {
        return list != nullptr ? list->objects.size() : 0;
    }

    PitchSetting* PitchSequence::getPitch (int index) const
    {
        return list != nullptr ? list->objects[index] : nullptr;
    }

    juce::Array<PitchSetting*> PitchSequence::getPitches() const
    {
        if (list == nullptr)
            return {};

        return list->objects;
    }

    int PitchSequence::indexOfPitch (const PitchSetting* setting) const
    {
        return list != nullptr ? list->objects.indexOf (const_cast<PitchSetting*> (setting)) : -1;
    }

    PitchSetting* PitchSequence::getPitchAt (core::TimePosition time) const
    {
        const auto pitches = getPitches();

        for (int i = pitches.size(); --i > 0;)
            if (pitches.getUnchecked (i)->getPosition().getStart() <= time)
                return pitches.getUnchecked (i);

        return pitches.getFirst();
    }

    PitchSetting* PitchSequence::getPitchAtBeat (core::BeatPosition beat) const
    {
        const auto pitches = getPitches();

        for (int i = pitches.size(); --i > 0;)
            if (pitches.getUnchecked (i)->startBeat.get() <= beat)
                return pitches.getUnchecked (i);

        return pitches.getFirst();
    }

    //==============================================================================
    PitchSetting::Ptr PitchSequence::insertPitch (core::TimePosition time)
    {
        jassert (edit != nullptr);
        return insertPitch (edit->tempoSequence.toBeats (time), -1);
    }

    PitchSetting::Ptr PitchSequence::insertPitch (core::BeatPosition beat, int pitch)
    {
        jassert (edit != nullptr && list != nullptr);

        int index = -1;

        if (auto* inEffect = getPitchAtBeat (beat))
        {
            if (inEffect->startBeat.get() == beat)
            {
                if (pitch >= 0)
                    inEffect->pitch = std::min (pitch, 127);

                return inEffect;
            }

            if (pitch < 0)
                pitch = inEffect->pitch.get();

            index = indexOfPitch (inEffect) + 1;
        }

        juce::ValueTree v (IDs::PITCH);
        v.setProperty (IDs::startBeat, beat.inBeats(), nullptr);
        v.setProperty (IDs::pitch, pitch, nullptr);
        state.addChild (v, index, &edit->getUndoManager());

        return getPitch (index < 0 ? getNumPitches() - 1 : index);
    }

    void PitchSequence::movePitchStart (PitchSetting& setting, core::BeatDuration delta, bool snapToBeat)
    {
        const auto index = indexOfPitch (&setting);

        if (index <= 0 || delta.inBeats() == 0.0)
            return;

        setting.startBeat.forceUpdateOfCachedValue();

        auto newBeat = edit->tempoSequence.toBeats (setting.getPosition().getStart()).inBeats() + delta.inBeats();

        if (snapToBeat)
            newBeat = roundHalfToEven (newBeat);

        setting.startBeat = core::BeatPosition::fromBeats (juce::jlimit (0.0, maxStartBeat, newBeat));
        sortEvents (&edit->getUndoManager());
        setting.changed();
    }

    void PitchSequence::sortEvents (juce::UndoManager* um)
    {
        StartBeatComparator comparator;
        state.sort (comparator, um, true);
    }

    //==============================================================================
    void PitchSequence::flushPendingRebuild()
    {
        if (list != nullptr && list->isUpdatePending())
        {
            list->cancelPendingUpdate();
            list->handleAsyncUpdate();
        }
    }

    void PitchSequence::cancelPendingRebuild()
    {
        if (list != nullptr)
            list->cancelPendingUpdate();
    }
} // namespace ostrel::engine
