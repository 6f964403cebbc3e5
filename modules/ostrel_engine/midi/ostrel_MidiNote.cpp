#include "ostrel_MidiNote.h"

#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_QuantisationType.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier NOTE ("NOTE"), p ("p"), b ("b"), l ("l"), v ("v"), c ("c"), m ("m");
        } // namespace IDs

        juce::uint8 readMidiByte (const juce::ValueTree& v, const juce::Identifier& property)
        {
            return static_cast<juce::uint8> (juce::jlimit (0, 127, static_cast<int> (v.getProperty (property))));
        }

        /** The edit beat at which the clip's sequence starts: its start less its offset. */
        double getContentStartBeat (const MidiClip& clip)
        {
            const auto pos = clip.getPosition();
            return clip.edit.tempoSequence.toBeats (pos.getStart() - pos.getOffset()).inBeats();
        }

        double quantise (const MidiClip& clip, double editBeat)
        {
            return clip.getQuantisation().roundBeat (core::BeatPosition::fromBeats (editBeat), 0.5).inBeats();
        }

        core::TimePosition toTime (const MidiClip& clip, double editBeat)
        {
            return clip.edit.tempoSequence.toTime (core::BeatPosition::fromBeats (editBeat));
        }
    } // namespace

    MidiNote::MidiNote (const juce::ValueTree& v)
        : state (v)
    {
        updatePropertiesFromState();
    }

    juce::ValueTree MidiNote::createNoteValueTree (int noteNumber, double start, double length, int vel, int colourIndex)
    {
        return juce::ValueTree (IDs::NOTE, { { IDs::p, noteNumber },
                                             { IDs::b, start },
                                             { IDs::l, length > 0.0 ? length : 0.0 },
                                             { IDs::v, vel },
                                             { IDs::c, colourIndex } });
    }

    void MidiNote::updatePropertiesFromState()
    {
        noteNumber = readMidiByte (state, IDs::p);
        startBeat = static_cast<double> (state.getProperty (IDs::b));
        const auto length = static_cast<double> (state.getProperty (IDs::l));
        lengthInBeats = length > 0.0 ? length : 0.0;
        velocity = readMidiByte (state, IDs::v);
        colour = readMidiByte (state, IDs::c);
        mute = static_cast<bool> (state.getProperty (IDs::m));
    }

    void MidiNote::setStartAndLength (double newStart, double newLength, juce::UndoManager* um)
    {
        newStart = std::max (0.0, newStart);

        if (newLength <= 0.0)
            newLength = 1.0 / 960.0;

        if (newStart != startBeat)
        {
            state.setProperty (IDs::b, newStart, um);
            startBeat = newStart;
        }

        if (newLength != lengthInBeats)
        {
            state.setProperty (IDs::l, newLength, um);
            lengthInBeats = newLength;
        }
    }

    void MidiNote::setNoteNumber (int newNumber, juce::UndoManager* um)
    {
        const auto n = static_cast<juce::uint8> (juce::jlimit (0, 127, newNumber));

        if (n != noteNumber)
        {
            state.setProperty (IDs::p, static_cast<int> (n), um);
            noteNumber = n;
        }
    }

    void MidiNote::setVelocity (int newVelocity, juce::UndoManager* um)
    {
        const auto n = static_cast<juce::uint8> (juce::jlimit (0, 127, newVelocity));

        if (n != velocity)
        {
            state.setProperty (IDs::v, static_cast<int> (n), um);
            velocity = n;
        }
    }

    void MidiNote::setColour (int newColour, juce::UndoManager* um)
    {
        const auto n = static_cast<juce::uint8> (juce::jlimit (0, 127, newColour));

        if (n != colour)
        {
            state.setProperty (IDs::c, static_cast<int> (n), um);
            colour = n;
        }
    }

    void MidiNote::setMute (bool shouldMute, juce::UndoManager* um)
    {
        if (shouldMute != mute)
        {
            state.setProperty (IDs::m, shouldMute, um);
            mute = shouldMute;
        }
    }

    double MidiNote::getQuantisedStartBeat (const MidiClip& clip) const
    {
        const auto contentStart = getContentStartBeat (clip);
        return quantise (clip, contentStart + startBeat) - contentStart;
    }

    double MidiNote::getQuantisedEndBeat (const MidiClip& clip) const
    {
        return getQuantisedStartBeat (clip) + lengthInBeats;
    }

    core::TimePosition MidiNote::getEditStartTime (const MidiClip& clip) const
    {
        return toTime (clip, quantise (clip, getContentStartBeat (clip) + startBeat));
    }

    core::TimePosition MidiNote::getEditEndTime (const MidiClip& clip) const
    {
        return toTime (clip, quantise (clip, getContentStartBeat (clip) + startBeat) + lengthInBeats);
    }

    core::TimeRange MidiNote::getEditTimeRange (const MidiClip& clip) const
    {
        const auto h = quantise (clip, startBeat - clip.getLoopStartBeats().inBeats() + getContentStartBeat (clip));
        return core::TimeRange::between (toTime (clip, h), toTime (clip, h + lengthInBeats));
    }
} // namespace ostrel::engine
