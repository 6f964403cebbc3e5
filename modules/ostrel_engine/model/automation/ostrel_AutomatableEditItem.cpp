#include "ostrel_AutomatableEditItem.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier parametersProperty ("parameters");
        const juce::Identifier remapOnTempoChangeProperty ("remapOnTempoChange");
    } // namespace

    AutomatableEditItem::AutomatableEditItem (Edit& e, const juce::ValueTree& v)
        : EditItem (e, EditItemID::readOrMakeID (e, v))
        , elementState (v)
    {
        remapOnTempoChange.referTo (elementState, remapOnTempoChangeProperty, &e.getUndoManager(), false);
    }

    AutomatableEditItem::~AutomatableEditItem() = default;

    void AutomatableEditItem::flushPluginStateToValueTree()
    {
        saveParameterState();
    }

    void AutomatableEditItem::addAutomatableParameter (const AutomatableParameter::Ptr& param)
    {
        jassert (param != nullptr);
        automatableParams.add (param);
    }

    juce::Array<AutomatableParameter*> AutomatableEditItem::getAutomatableParameters() const
    {
        juce::Array<AutomatableParameter*> params;

        for (auto* p : automatableParams)
            params.add (p);

        return params;
    }

    AutomatableParameter::Ptr AutomatableEditItem::getAutomatableParameterByID (const juce::String& paramID) const
    {
        for (auto* p : automatableParams)
            if (p->paramID == paramID)
                return p;

        return {};
    }

    void AutomatableEditItem::saveParameterState()
    {
        juce::MemoryOutputStream stream;

        for (auto* p : automatableParams)
        {
            const auto current = p->getCurrentValue();
            const auto set = p->getParameterValue();

            if (current == set)
                continue;

            stream.writeString (p->paramID); // UTF-8 and one zero byte
            stream.writeFloat (set);         // little-endian
        }

        if (! elementState.isValid())
            return;

        auto um = &edit.getUndoManager();

        if (stream.getDataSize() > 0)
            elementState.setProperty (parametersProperty, stream.getMemoryBlock(), um);
        else
            elementState.removeProperty (parametersProperty, um);
    }
} // namespace ostrel::engine
