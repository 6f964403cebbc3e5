#include "ostrel_TextPlugin.h"

namespace ostrel::engine
{
    TextPlugin::TextPlugin (PluginCreationInfo info)
        : Plugin (info)
    {
        auto* um = getUndoManager();
        title.referTo (state, "title", um);
        body.referTo (state, "body", um);
    }

    TextPlugin::~TextPlugin()
    {
        notifyListenersOfDeletion();
    }

    juce::String TextPlugin::getName() const
    {
        const auto text = title.get();
        return text.isNotEmpty() ? text : TRANS ("Text Plugin");
    }

    juce::String TextPlugin::getSelectableDescription()
    {
        return TRANS ("Text Plugin");
    }
} // namespace ostrel::engine
