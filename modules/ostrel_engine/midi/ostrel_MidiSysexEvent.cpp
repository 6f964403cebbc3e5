#include "ostrel_MidiSysexEvent.h"

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier SYSEX ("SYSEX"), time ("time"), data ("data");
        } // namespace IDs

        /** The bytes of a system-exclusive message written as hexadecimal digits; empty for
            any other text, so that a damaged element keeps its last good message. */
        juce::MemoryBlock decodeSysexHex (const juce::String& text)
        {
            juce::MemoryBlock bytes;

            if (text.isNotEmpty() && text.length() % 2 == 0 && text.containsOnly ("0123456789abcdefABCDEF"))
                bytes.loadFromHexString (text);

            if (bytes.getSize() == 0 || static_cast<juce::uint8> (bytes[0]) != 0xf0)
                return {};

            return bytes;
        }

        /** The framework's empty system-exclusive message: its start and end bytes only. */
        const juce::uint8 emptySysex[] = { 0xf0, 0xf7 };
    } // namespace

    MidiSysexEvent::MidiSysexEvent (const juce::ValueTree& v)
        : state (v),
          message (emptySysex, 2, 0.0)
    {
        updateMessage();
    }

    juce::ValueTree MidiSysexEvent::createSysexValueTree (const juce::MidiMessage& m, double beat)
    {
        return juce::ValueTree (IDs::SYSEX, { { IDs::time, beat },
                                              { IDs::data, juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0).toLowerCase() } });
    }

    void MidiSysexEvent::updateMessage()
    {
        const auto t = static_cast<double> (state.getProperty (IDs::time));
        const auto bytes = decodeSysexHex (state.getProperty (IDs::data).toString());

        if (bytes.getSize() > 0)
            message = juce::MidiMessage (bytes.getData(), static_cast<int> (bytes.getSize()), t);
        else
            message.setTimeStamp (t);
    }

    void MidiSysexEvent::setBeatPosition (double beat, juce::UndoManager* um)
    {
        state.setProperty (IDs::time, beat > 0.0 ? beat : 0.0, um);
    }
} // namespace ostrel::engine
