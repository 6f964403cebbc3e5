#include "ostrel_ModifierList.h"

#include <ostrel_engine/model/automation/ostrel_BreakpointOscillatorModifier.h>
#include <ostrel_engine/model/automation/ostrel_EnvelopeFollowerModifier.h>
#include <ostrel_engine/model/automation/ostrel_LFOModifier.h>
#include <ostrel_engine/model/automation/ostrel_MIDITrackerModifier.h>
#include <ostrel_engine/model/automation/ostrel_RandomModifier.h>
#include <ostrel_engine/model/automation/ostrel_StepModifier.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    ModifierList::ModifierList (Edit& e, const juce::ValueTree& v)
        : ValueTreeObjectList<Modifier> (v)
        , edit (e)
        , state (v)
    {
        rebuildObjects();
    }

    ModifierList::~ModifierList()
    {
        freeObjects();
    }

    bool ModifierList::isModifier (const juce::Identifier& type)
    {
        static const juce::Identifier types[] = { "LFO", "STEP", "RANDOM", "ENVELOPEFOLLOWER", "BREAKPOINTOSCILLATOR", "MIDITRACKER" };

        for (auto& t : types)
            if (t == type)
                return true;

        return false;
    }

    juce::ReferenceCountedArray<Modifier> ModifierList::getModifiers() const
    {
        juce::ReferenceCountedArray<Modifier> result;

        for (auto* m : objects)
            result.add (m);

        return result;
    }

    Modifier::Ptr ModifierList::findModifierForID (EditItemID id) const
    {
        for (auto* m : objects)
            if (m->itemID == id)
                return m;

        return {};
    }

    bool ModifierList::isSuitableType (const juce::ValueTree& v) const
    {
        return isModifier (v.getType());
    }

    Modifier* ModifierList::createNewObject (const juce::ValueTree& v)
    {
        CRASH_TRACER;
        const auto id = EditItemID::readOrMakeID (edit, v);

        // A modifier whose element moved here from another list of the edit keeps its object.
        for (auto* existing : getAllModifiers (edit))
        {
            if (existing->itemID == id)
            {
                existing->incReferenceCount();
                return existing;
            }
        }

        // An element of an unknown kind gets no object and stays in the tree untouched.
        Modifier::Ptr modifier;

        if (v.hasType (LFOModifier::xmlTypeName))
            modifier = new LFOModifier (edit, v);
        else if (v.hasType (StepModifier::xmlTypeName))
            modifier = new StepModifier (edit, v);
        else if (v.hasType (RandomModifier::xmlTypeName))
            modifier = new RandomModifier (edit, v);
        else if (v.hasType (EnvelopeFollowerModifier::xmlTypeName))
            modifier = new EnvelopeFollowerModifier (edit, v);
        else if (v.hasType (BreakpointOscillatorModifier::xmlTypeName))
            modifier = new BreakpointOscillatorModifier (edit, v);
        else if (v.hasType (MIDITrackerModifier::xmlTypeName))
            modifier = new MIDITrackerModifier (edit, v);

        if (modifier == nullptr)
            return nullptr;

        modifier->initialise();
        modifier->incReferenceCount();
        return modifier.get();
    }

    void ModifierList::deleteObject (Modifier* m)
    {
        jassert (m != nullptr);
        m->decReferenceCount();
    }

    void ModifierList::newObjectAdded (Modifier*) { sendChangeMessage(); }
    void ModifierList::objectRemoved (Modifier*) { sendChangeMessage(); }
    void ModifierList::objectOrderChanged() { sendChangeMessage(); }
} // namespace ostrel::engine
