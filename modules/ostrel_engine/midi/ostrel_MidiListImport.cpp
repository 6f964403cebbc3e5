#include "ostrel_MidiList.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        constexpr int programChangeType = 0x1001;
        constexpr int aftertouchType = 0x1004;
        constexpr int pitchWheelType = 0x1005;
        constexpr int channelPressureType = 0x1007;
    } // namespace

    void MidiList::importMidiSequence (const juce::MidiMessageSequence& sequence, Edit* edit, double editTimeOffsetSeconds, juce::UndoManager* um)
    {
        CRASH_TRACER;

        const double offsetBeat = edit != nullptr ? edit->tempoSequence.toBeats (core::TimePosition::fromSeconds (editTimeOffsetSeconds)).inBeats() : 0.0;

        auto toBeat = [&] (double timeStamp)
        {
            if (edit == nullptr)
                return timeStamp;

            return edit->tempoSequence.toBeats (core::TimePosition::fromSeconds (timeStamp)).inBeats() - offsetBeat;
        };

        const int channel = getMidiChannel().getChannelNumber();
        const int colourIndex = edit != nullptr ? edit->engine.getEngineBehaviour().getGeneratedNoteColour() : 0;

        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            auto* holder = sequence.getEventPointer (i);
            const auto& m = holder->message;
            const double beat = toBeat (m.getTimeStamp());

            if (m.isSysEx())
            {
                importedName = TRANS ("SysEx");
                addSysExEvent (m, beat, um);
                continue;
            }

            if (m.isTrackNameEvent())
            {
                importedName = m.getTextFromTextMetaEvent();
                continue;
            }

            if (m.getRawDataSize() == 0 || m.getRawData()[0] >= 0xf0 || m.getChannel() != channel)
                continue;

            if (channel == 10)
                importedName = TRANS ("Drums");

            if (m.isNoteOn())
            {
                const double endTime = holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : 0.0;
                const double endBeat = toBeat (endTime);
                addNote (m.getNoteNumber(), beat, endBeat - beat, m.getVelocity(), colourIndex, um);
            }
            else if (m.isAftertouch())
            {
                addControllerEvent (beat, aftertouchType, m.getAfterTouchValue() * 128, m.getNoteNumber(), um);
            }
            else if (m.isPitchWheel())
            {
                addControllerEvent (beat, pitchWheelType, m.getPitchWheelValue(), um);
            }
            else if (m.isController())
            {
                addControllerEvent (beat, m.getControllerNumber(), m.getControllerValue() * 128, um);
            }
            else if (m.isProgramChange())
            {
                if (importedName.isEmpty())
                    importedName = TRANS (juce::MidiMessage::getGMInstrumentName (m.getProgramChangeNumber()));

                addControllerEvent (beat, programChangeType, m.getProgramChangeNumber() * 128, um);
            }
            else if (m.isChannelPressure())
            {
                addControllerEvent (beat, channelPressureType, m.getChannelPressureValue() * 128, um);
            }
        }

        if (importedName.isEmpty())
            importedName = TRANS ("channel") + " " + juce::String (channel);
    }
} // namespace ostrel::engine
