#pragma once

#include <juce_events/juce_events.h>
#include <ostrel_engine/model/automation/ostrel_Modifier.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>

namespace ostrel::engine
{
    class Edit;

    /** The modifiers of a track or a rack, kept in step with a "MODIFIERS" element. */
    class ModifierList : public juce::ChangeBroadcaster
        , public ValueTreeObjectList<Modifier>
    {
    public:
        ModifierList (Edit&, const juce::ValueTree& modifiersState);
        ~ModifierList() override;

        /** True for the six modifier element types. */
        static bool isModifier (const juce::Identifier&);

        /** A copy of the modifiers, in list order. */
        juce::ReferenceCountedArray<Modifier> getModifiers() const;

        /** The first modifier with the identifier, or null. */
        Modifier::Ptr findModifierForID (EditItemID) const;

        Edit& edit;
        juce::ValueTree state;

        //==============================================================================
        bool isSuitableType (const juce::ValueTree&) const override;
        Modifier* createNewObject (const juce::ValueTree&) override;
        void deleteObject (Modifier*) override;
        void newObjectAdded (Modifier*) override;
        void objectRemoved (Modifier*) override;
        void objectOrderChanged() override;

    private:
        JUCE_DECLARE_NON_COPYABLE (ModifierList)
    };
} // namespace ostrel::engine
