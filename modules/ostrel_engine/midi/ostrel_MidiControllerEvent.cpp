#include "ostrel_MidiControllerEvent.h"

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier CONTROL ("CONTROL"), b ("b"), type ("type"), val ("val"), metadata ("metadata");
        } // namespace IDs
    } // namespace

    MidiControllerEvent::MidiControllerEvent (const juce::ValueTree& v)
        : state (v)
    {
        updatePropertiesFromState();
    }

    juce::ValueTree MidiControllerEvent::createControllerEvent (double beat, int controllerType, int controllerValue)
    {
        return juce::ValueTree (IDs::CONTROL, { { IDs::b, beat }, { IDs::type, controllerType }, { IDs::val, controllerValue } });
    }

    juce::ValueTree MidiControllerEvent::createControllerEvent (double beat, int controllerType, int controllerValue, int extra)
    {
        auto v = createControllerEvent (beat, controllerType, controllerValue);
        v.setProperty (IDs::metadata, extra, nullptr);
        return v;
    }

    void MidiControllerEvent::updatePropertiesFromState()
    {
        beatNumber = static_cast<double> (state.getProperty (IDs::b));
        type = static_cast<int> (state.getProperty (IDs::type));
        value = static_cast<int> (state.getProperty (IDs::val));
        metadata = static_cast<int> (state.getProperty (IDs::metadata));
    }

    void MidiControllerEvent::setBeatPosition (double newBeat, juce::UndoManager* um)
    {
        newBeat = std::max (0.0, newBeat);

        if (newBeat != beatNumber)
        {
            state.setProperty (IDs::b, newBeat, um);
            beatNumber = newBeat;
        }
    }

    void MidiControllerEvent::setType (int newType, juce::UndoManager* um)
    {
        if (newType != type)
        {
            state.setProperty (IDs::type, newType, um);
            type = newType;
        }
    }

    void MidiControllerEvent::setControllerValue (int newValue, juce::UndoManager* um)
    {
        if (newValue != value)
        {
            state.setProperty (IDs::val, newValue, um);
            value = newValue;
        }
    }
} // namespace ostrel::engine
