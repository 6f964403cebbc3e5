#include "ostrel_LevelMeterPlugin.h"

namespace ostrel::engine
{
    LevelMeterPlugin::LevelMeterPlugin (PluginCreationInfo info)
        : Plugin (info)
    {
    }

    LevelMeterPlugin::~LevelMeterPlugin()
    {
        notifyListenersOfDeletion();
    }

    juce::ValueTree LevelMeterPlugin::create()
    {
        return juce::ValueTree ("PLUGIN", { { "type", xmlTypeName } });
    }

    juce::String LevelMeterPlugin::getName() const
    {
        return TRANS ("Level Meter");
    }

    juce::String LevelMeterPlugin::getSelectableDescription()
    {
        return TRANS ("Level Meter Plugin");
    }
} // namespace ostrel::engine
