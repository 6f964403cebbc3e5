#include "ostrel_VCAPlugin.h"

namespace ostrel::engine
{
    VCAPlugin::VCAPlugin (PluginCreationInfo info)
        : Plugin (info)
    {
    }

    VCAPlugin::~VCAPlugin()
    {
        notifyListenersOfDeletion();
    }

    juce::ValueTree VCAPlugin::create()
    {
        return juce::ValueTree ("PLUGIN", { { "type", xmlTypeName } });
    }

    juce::String VCAPlugin::getName() const
    {
        return TRANS ("VCA");
    }
} // namespace ostrel::engine
