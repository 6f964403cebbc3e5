#include "ostrel_VolumeAndPanPlugin.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/utilities/ostrel_AudioUtilities.h>

namespace ostrel::engine
{
    VolumeAndPanPlugin::VolumeAndPanPlugin (PluginCreationInfo info, bool isMaster)
        : Plugin (info)
        , isMasterVolume (isMaster)
    {
        auto um = getUndoManager();

        volume.referTo (state, "volume", um, dbToSliderPosition (0.0f));
        pan.referTo (state, "pan", um, 0.0f);
        applyToMidi.referTo (state, "applyToMidi", um, false);
        ignoreVca.referTo (state, "ignoreVca", um, false);
        polarity.referTo (state, "polarity", um, false);
        panLaw.referTo (state, "panLaw", um, 0);

        if (isMasterVolume)
        {
            volParam = addParam ("master volume", TRANS ("Master volume"), { 0.0f, 1.0f });
            panParam = addParam ("master pan", TRANS ("Master pan"), { -1.0f, 1.0f });
        }
        else
        {
            volParam = addParam ("volume", TRANS ("Volume"), { 0.0f, 1.0f });
            panParam = addParam ("pan", TRANS ("Pan"), { -1.0f, 1.0f });
        }

        volParam->attachToCurrentValue (volume);
        panParam->attachToCurrentValue (pan);
    }

    VolumeAndPanPlugin::~VolumeAndPanPlugin()
    {
        notifyListenersOfDeletion();
        volParam->detachFromCurrentValue();
        panParam->detachFromCurrentValue();
    }

    juce::ValueTree VolumeAndPanPlugin::create()
    {
        return juce::ValueTree ("PLUGIN", { { "type", xmlTypeName } });
    }

    juce::String VolumeAndPanPlugin::getName() const
    {
        return TRANS ("Volume & Pan Plugin");
    }
} // namespace ostrel::engine
