#include "ostrel_MacroParameter.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    namespace
    {
        juce::String macroIDText (const juce::ValueTree& v)
        {
            return juce::String ((juce::int64) v.getProperty ("id"));
        }
    } // namespace

    MacroParameter::MacroParameter (AutomatableEditItem& owner, Edit& e, const juce::ValueTree& v)
        : AutomatableParameter (macroIDText (v), macroIDText (v), owner, { 0.0f, 1.0f })
        , edit (e)
        , state (v)
    {
        auto* um = &edit.getUndoManager();
        value.referTo (state, "value", um, 0.5f);
        defaultValue.referTo (state, "defaultValue", um, 0.0f);
        name.referTo (state, "name", um);

        attachToCurrentValue (value);
    }

    MacroParameter::~MacroParameter()
    {
        detachFromCurrentValue();
    }

    juce::String MacroParameter::getDisplayName() const
    {
        return name.get();
    }
} // namespace ostrel::engine
