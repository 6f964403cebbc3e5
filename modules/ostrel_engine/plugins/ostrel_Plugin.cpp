#include "ostrel_Plugin.h"
#include "ostrel_PluginWindowState.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier enabledProperty ("enabled");
        const juce::Identifier processProperty ("process");
        const juce::Identifier frozenProperty ("frozen");
        const juce::Identifier sidechainSourceProperty ("sidechainSourceID");
    } // namespace

    Plugin::Plugin (PluginCreationInfo info)
        : AutomatableEditItem (info.edit, info.state)
        , engine (info.edit.engine)
        , state (info.state)
        , windowState (std::make_unique<PluginWindowState> (info.edit))
    {
        auto um = getUndoManager();

        enabled.referTo (state, enabledProperty, um, true);

        if (! state.hasProperty (enabledProperty))
            state.setProperty (enabledProperty, true, um);

        processing.referTo (state, processProperty, um, true);
        frozen.referTo (state, frozenProperty, um, false);
        sidechainSourceID.referTo (state, sidechainSourceProperty, um);
    }

    Plugin::~Plugin() = default;

    juce::UndoManager* Plugin::getUndoManager() const noexcept
    {
        return &edit.getUndoManager();
    }

    void Plugin::setEnabled (bool shouldBeEnabled)
    {
        enabled = shouldBeEnabled || ! canBeDisabled();
    }

    void Plugin::setProcessingEnabled (bool shouldProcess)
    {
        processing = shouldProcess;
    }

    void Plugin::removeFromParent()
    {
        auto parent = state.getParent();

        if (parent.hasType ("PLUGININSTANCE"))
        {
            // Rack connections that lose their end are pruned by the rack, once racks exist.
            parent.getParent().removeChild (parent, getUndoManager());
        }

        if (parent.isValid())
            parent.removeChild (state, getUndoManager());
    }

    AutomatableParameter* Plugin::addParam (const juce::String& paramID, const juce::String& name, juce::NormalisableRange<float> valueRange)
    {
        AutomatableParameter::Ptr p (new AutomatableParameter (paramID, name, *this, std::move (valueRange)));
        addAutomatableParameter (p);
        return p.get();
    }
} // namespace ostrel::engine
