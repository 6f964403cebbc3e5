#include "ostrel_GrooveTemplate.h"

#include <cmath>
#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier grooveTemplateTag ("GROOVETEMPLATE"), shiftTag ("SHIFT"), nameAttribute ("name"),
            numberOfNotesAttribute ("numberOfNotes"), notesPerBeatAttribute ("notesPerBeat"),
            parameterizedAttribute ("parameterized"), deltaAttribute ("delta");

        bool readFlag (const juce::String& text)
        {
            const auto t = text.trim();
            return t == "1" || t.equalsIgnoreCase ("true");
        }

        /** To the nearest 0.001, halves to even. */
        double roundToThousandths (float value)
        {
            return std::nearbyint ((double) value * 1000.0) / 1000.0;
        }
    } // namespace

    GrooveTemplate::GrooveTemplate()
        : name (TRANS ("Unnamed"))
    {
    }

    GrooveTemplate::GrooveTemplate (const juce::XmlElement* xml)
        : GrooveTemplate()
    {
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (grooveTemplateTag.toString()))
            return;

        name = xml->getStringAttribute (nameAttribute, TRANS ("Unnamed"));
        numberOfNotes = xml->getIntAttribute (numberOfNotesAttribute, 16);
        notesPerBeat = xml->getIntAttribute (notesPerBeatAttribute, 2);
        parameterized = readFlag (xml->getStringAttribute (parameterizedAttribute));

        for (auto* shift : xml->getChildWithTagNameIterator (shiftTag.toString()))
            latenesses.add ((float) shift->getDoubleAttribute (deltaAttribute, 0.0));
    }

    std::unique_ptr<juce::XmlElement> GrooveTemplate::createXml() const
    {
        auto xml = std::make_unique<juce::XmlElement> (grooveTemplateTag);
        xml->setAttribute (nameAttribute, name);
        xml->setAttribute (numberOfNotesAttribute, numberOfNotes);
        xml->setAttribute (notesPerBeatAttribute, notesPerBeat);
        xml->setAttribute (parameterizedAttribute, parameterized ? "1" : "0");

        int lastShifted = -1;

        for (int i = 0; i < juce::jmin (numberOfNotes, latenesses.size()); ++i)
            if (latenesses.getUnchecked (i) != 0.0f)
                lastShifted = i;

        for (int i = 0; i <= lastShifted; ++i)
            xml->createNewChildElement (shiftTag)->setAttribute (deltaAttribute, roundToThousandths (latenesses.getUnchecked (i)));

        return xml;
    }

    void GrooveTemplate::setLatenessProportion (int step, float lateness, float strength)
    {
        if (step < 0)
            return;

        while (latenesses.size() < step)
            latenesses.add (0.0f);

        // A zero strength would turn the shift into infinity or NaN.
        if (parameterized && strength != 0.0f)
            lateness /= strength;

        lateness = juce::jlimit (-1.0f, 1.0f, lateness);

        if (step == latenesses.size())
            latenesses.add (lateness);
        else
            latenesses.set (step, lateness);
    }

    core::BeatPosition GrooveTemplate::applyToBeat (core::BeatPosition beat, float strength) const
    {
        // Settings can hold any numbers: a pattern without steps moves nothing.
        if (numberOfNotes <= 0 || notesPerBeat <= 0)
            return beat;

        const double s = parameterized ? (double) strength : 1.0;
        const double p = beat.inBeats() * notesPerBeat;

        if (! std::isfinite (p))
            return beat;

        const double c = std::floor (p);
        const double f = p - c;

        const auto i = (juce::int64) std::fmod (c, (double) numberOfNotes);
        const auto j = (i + 1) % numberOfNotes;

        auto shiftOf = [this, s] (juce::int64 index)
        {
            return index < 0 || index >= latenesses.size() ? 0.0 : (double) latenesses.getUnchecked ((int) index) * s;
        };

        const double a = shiftOf (i);
        const double b = shiftOf (j);
        const double steps = c + a * 0.5 + f * (1.0 + (b - a) * 0.5);

        return core::BeatPosition::fromBeats (steps / notesPerBeat);
    }

    core::TimePosition GrooveTemplate::applyToEditTime (core::TimePosition t, float strength, Edit& edit) const
    {
        auto& tempo = edit.tempoSequence;
        return tempo.toTime (applyToBeat (tempo.toBeats (t), strength));
    }
} // namespace ostrel::engine
