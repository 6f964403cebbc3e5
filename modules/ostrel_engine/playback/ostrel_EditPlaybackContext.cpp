#include "ostrel_EditPlaybackContext.h"

#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

namespace ostrel::engine
{
    EditPlaybackContext::EditPlaybackContext (TransportControl& t)
        : edit (t.edit)
        , transport (t)
    {
    }

    EditPlaybackContext::~EditPlaybackContext()
    {
        midiInputs.clear();
        waveInputs.clear();
    }

    juce::Array<InputDeviceInstance*> EditPlaybackContext::getAllInputs() const
    {
        juce::Array<InputDeviceInstance*> all;

        for (auto* i : waveInputs)
            all.add (i);

        for (auto* i : midiInputs)
            all.add (i);

        return all;
    }
} // namespace ostrel::engine
