#pragma once

#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/automation/ostrel_AutomatableEditItem.h>
#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    /** The clock of a modifier that moves with the play position (LFO, step, random and
        breakpoint-oscillator modifiers). The modifier registers it with its edit when it is set
        up (Edit::addModifierTimer) and removes it in its destructor (Edit::removeModifierTimer);
        the playback and render threads advance it once per processed block.
    */
    class ModifierTimer
    {
    public:
        virtual ~ModifierTimer() = default;

        /** Moves the modifier on to a block at editTime of numSamples samples. Called on a
            processing thread with the edit's timer list locked: it must not add or remove timers. */
        virtual void advance (core::TimePosition editTime, int numSamples) = 0;
    };

    //==============================================================================
    /** The assignment that a modifier of one kind makes: it is for that modifier alone, known by
        its item id. */
    template <typename ModifierType>
    class ModifierAssignmentOf : public AutomatableParameter::ModifierAssignment
    {
    public:
        ModifierAssignmentOf (const ModifierType& m, const juce::ValueTree& v)
            : ModifierAssignment (m.edit, v)
            , modifierID (m.itemID)
        {
        }

        bool isForModifierSource (const AutomatableParameter::ModifierSource& source) const override
        {
            if (auto* m = dynamic_cast<const ModifierType*> (&source))
                return m->itemID == modifierID;

            return false;
        }

        const EditItemID modifierID;
    };

    //==============================================================================
    /** A modulation source that lives on a track or in a rack and drives automatable
        parameters. The kinds (LFO, step, random, envelope follower, breakpoint oscillator,
        MIDI tracker) derive from it.
    */
    class Modifier : public AutomatableEditItem
        , public Selectable
        , public AutomatableParameter::ModifierSource
        , public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Modifier>;

        Modifier (Edit&, const juce::ValueTree&);
        ~Modifier() override;

        /** Called once by the modifier list right after construction. */
        virtual void initialise() = 0;

        /** The latest output. */
        virtual float getCurrentValue() = 0;

        /** The assignment object of the kind for an assignment element that names this modifier. */
        virtual AutomatableParameter::ModifierAssignment::Ptr createAssignment (const juce::ValueTree& assignmentState) = 0;

        /** Deletes the modifier from the edit, undoably: it leaves every selection, every
            parameter loses its assignment to it, no track shows its parameters any more, and
            its element leaves its parent. */
        void remove();

        juce::String getSelectableDescription() override { return getName(); }

        /** The modifier's element. */
        juce::ValueTree state;

    private:
        JUCE_DECLARE_NON_COPYABLE (Modifier)
    };
} // namespace ostrel::engine
