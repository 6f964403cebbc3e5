#include "ostrel_EditPlaybackContext.h"

#include <cmath>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        /** The rate of the open audio device, 44100 without one. */
        double getDeviceSampleRate (Engine& engine)
        {
            if (auto* device = engine.getDeviceManager().deviceManager.getCurrentAudioDevice())
                if (const auto rate = device->getCurrentSampleRate(); rate > 0.0)
                    return rate;

            return 44100.0;
        }
    } // namespace

    EditPlaybackContext::NodePlaybackContext::NodePlaybackContext (EditPlaybackContext& o, double rate)
        : owner (o)
        , sampleRate (rate)
    {
    }

    void EditPlaybackContext::NodePlaybackContext::setSampleRate (double newRate) noexcept
    {
        sampleRate = newRate;
    }

    //==============================================================================
    EditPlaybackContext::EditPlaybackContext (TransportControl& t)
        : edit (t.edit)
        , transport (t)
    {
        if ((edit.role & Edit::noPlayback) == 0)
        {
            const auto rate = getDeviceSampleRate (edit.engine);
            nodePlaybackContext = std::make_unique<NodePlaybackContext> (*this, rate);
            nodePlaybackContext->playHead.setPosition (std::llround (transport.getPosition().inSeconds() * rate));
        }
    }

    EditPlaybackContext::~EditPlaybackContext()
    {
        nodePlaybackContext.reset();
        midiInputs.clear();
        waveInputs.clear();
    }

    graph::PlayHead* EditPlaybackContext::getPlayHead() const noexcept
    {
        return nodePlaybackContext != nullptr ? &nodePlaybackContext->playHead : nullptr;
    }

    double EditPlaybackContext::getSampleRate() const noexcept
    {
        return nodePlaybackContext != nullptr ? nodePlaybackContext->getSampleRate() : 0.0;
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

    InputDeviceInstance* EditPlaybackContext::getInputFor (const InputDevice* device) const
    {
        for (auto* i : waveInputs)
            if (&i->owner == device)
                return i;

        for (auto* i : midiInputs)
            if (&i->owner == device)
                return i;

        return nullptr;
    }

    std::optional<core::TimePosition> EditPlaybackContext::getAudibleTimelineTime() const
    {
        const auto rate = getSampleRate();

        if (rate <= 0.0)
            return std::nullopt;

        return core::TimePosition::fromSeconds (static_cast<double> (nodePlaybackContext->playHead.getPosition()) / rate);
    }

    std::optional<core::TimeRange> EditPlaybackContext::getLoopTimes() const
    {
        const auto rate = getSampleRate();

        if (rate <= 0.0)
            return std::nullopt;

        const auto loop = nodePlaybackContext->playHead.getLoopRange();
        return core::TimeRange::between (core::TimePosition::fromSeconds (static_cast<double> (loop.getStart()) / rate),
                                         core::TimePosition::fromSeconds (static_cast<double> (loop.getEnd()) / rate));
    }
} // namespace ostrel::engine
