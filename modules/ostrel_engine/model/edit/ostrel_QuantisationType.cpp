#include "ostrel_QuantisationType.h"

#include <array>
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier QUANTISATION ("QUANTISATION"), type ("type"), amount ("amount"), quantiseNoteOffs ("quantiseNoteOffs");
        } // namespace IDs

        struct QuantisationRow
        {
            const char* name;
            double beats; ///< the grid step, 0 for none
        };

        constexpr std::array<QuantisationRow, 13> rows { {
            { "(none)", 0.0 },
            { "1/64 beat", 1.0 / 64.0 },
            { "1/32 beat", 1.0 / 32.0 },
            { "1/24 beat", 1.0 / 24.0 },
            { "1/16 beat", 1.0 / 16.0 },
            { "1/12 beat", 1.0 / 12.0 },
            { "1/9 beat", 1.0 / 9.0 },
            { "1/8 beat", 1.0 / 8.0 },
            { "1/6 beat", 1.0 / 6.0 },
            { "1/4 beat", 1.0 / 4.0 },
            { "1/3 beat", 1.0 / 3.0 },
            { "1/2 beat", 1.0 / 2.0 },
            { "1 beat", 1.0 },
        } };

        constexpr double roundToNearest = 0.4999999999;
        constexpr double roundUp = 0.9999999999;

        /** How far past its note-on a note-off is looked for when both land on one line. */
        constexpr double minimumNoteLength = 0.001953125;

        /** The characters of a grid name that tell it apart: "1/16 beat", "1/16" and "1/16 note" are one. */
        juce::String reduceTypeText (const juce::String& text)
        {
            return text.retainCharacters ("0123456789/");
        }
    } // namespace

    QuantisationType::QuantisationType()
        : state (IDs::QUANTISATION)
    {
        bind (nullptr);
    }

    QuantisationType::QuantisationType (const juce::ValueTree& v, juce::UndoManager* um)
        : state (v)
    {
        bind (um);
    }

    QuantisationType::QuantisationType (const QuantisationType& other)
        : state (other.state.createCopy())
    {
        bind (nullptr);
        typeIndex = other.typeIndex;
        fractionOfBeat = other.fractionOfBeat;
    }

    QuantisationType::~QuantisationType()
    {
        state.removeListener (this);
    }

    void QuantisationType::bind (juce::UndoManager* um)
    {
        type.referTo (state, IDs::type, um);
        amount.referTo (state, IDs::amount, um, 1.0f);
        quantiseNoteOffs.referTo (state, IDs::quantiseNoteOffs, um, true);

        updateType();
        state.addListener (this);
    }

    void QuantisationType::updateType()
    {
        const auto reduced = reduceTypeText (type.get());

        typeIndex = 0;

        for (int i = static_cast<int> (rows.size()); --i >= 0;)
        {
            if (reduceTypeText (rows[static_cast<size_t> (i)].name) == reduced)
            {
                typeIndex = i;
                break;
            }
        }

        fractionOfBeat = rows[static_cast<size_t> (typeIndex)].beats;
    }

    void QuantisationType::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property)
    {
        if (v == state && property == IDs::type)
        {
            type.forceUpdateOfCachedValue();
            updateType();
        }
    }

    //==============================================================================
    juce::String QuantisationType::getTypeName (bool translated) const
    {
        if (typeIndex < 0 || typeIndex >= static_cast<int> (rows.size()))
            return {};

        const juce::String name (rows[static_cast<size_t> (typeIndex)].name);
        return translated ? TRANS (name) : name;
    }

    juce::StringArray QuantisationType::getAvailableQuantiseTypes (bool translated)
    {
        juce::StringArray names;

        for (auto& row : rows)
            names.add (translated ? TRANS (row.name) : juce::String (row.name));

        return names;
    }

    void QuantisationType::setAmount (float newAmount)
    {
        amount = juce::jlimit (0.0f, 1.0f, newAmount);
    }

    //==============================================================================
    core::BeatPosition QuantisationType::roundBeat (core::BeatPosition position, double adjustment) const
    {
        if (typeIndex == 0)
            return position;

        const auto b = position.inBeats();
        const auto q = std::floor (b / fractionOfBeat + adjustment) * fractionOfBeat;
        const auto strength = static_cast<double> (amount.get());

        if (strength != 1.0)
            return core::BeatPosition::fromBeats (b + (q - b) * strength);

        return core::BeatPosition::fromBeats (q);
    }

    core::TimePosition QuantisationType::roundTime (core::TimePosition t, double adjustment, const Edit& edit) const
    {
        if (typeIndex == 0)
            return t;

        // The conversions may first complete a pending rebuild of the tempo table, which
        // changes no setting of the edit.
        auto& tempo = const_cast<TempoSequence&> (edit.tempoSequence);

        const auto b = tempo.toBeats (t).inBeats();
        const auto q = std::floor (b / fractionOfBeat + adjustment) * fractionOfBeat;
        const auto g = tempo.toTime (core::BeatPosition::fromBeats (q));
        const auto strength = static_cast<double> (amount.get());

        if (strength >= 1.0)
            return g;

        return core::TimePosition::fromSeconds (t.inSeconds() + (g - t).inSeconds() * strength);
    }

    void QuantisationType::quantiseSequence (juce::MidiMessageSequence& sequence, const Edit& edit, core::TimePosition offset) const
    {
        if (typeIndex == 0 || ! (amount.get() > 0.0f))
            return;

        const auto quantise = [&] (double time, double adjustment)
        {
            return (roundTime (offset + core::TimeDuration::fromSeconds (time), adjustment, edit) - offset).inSeconds();
        };

        const bool moveNoteOffs = quantiseNoteOffs.get();

        for (int i = sequence.getNumEvents(); --i >= 0;)
        {
            auto* event = sequence.getEventPointer (i);
            auto& message = event->message;

            if (message.isNoteOn())
            {
                const auto oldTime = message.getTimeStamp();
                const auto newTime = quantise (oldTime, roundToNearest);

                if (auto* noteOff = event->noteOffObject)
                {
                    if (moveNoteOffs)
                    {
                        auto offTime = quantise (noteOff->message.getTimeStamp(), roundUp);

                        if (offTime <= newTime)
                            offTime = quantise (newTime + minimumNoteLength, roundUp);

                        noteOff->message.setTimeStamp (offTime);
                    }
                    else
                    {
                        noteOff->message.addToTimeStamp (newTime - oldTime);
                    }
                }

                message.setTimeStamp (newTime);
            }
            else if (message.isNoteOff())
            {
                if (moveNoteOffs)
                    message.setTimeStamp (quantise (message.getTimeStamp(), roundUp));
            }
        }

        // Moved events may have passed others: keep the sequence in time order, equal times in
        // their old order.
        sequence.sort();
    }
} // namespace ostrel::engine
