#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class Edit;

    /** A groove: a short pattern of shifts, one per grid step, repeated along the timeline, that
        moves notes off the straight grid. A plain value: it can be copied and assigned.

        A lateness of 1 moves its grid point later by half a step; positions between two grid
        points are spread linearly between their moved places. A parameterised template scales
        its shifts by the strength it is applied with; a plain one always applies them fully.
    */
    class GrooveTemplate
    {
    public:
        /** 16 steps at 2 per beat, no shifts, named "Unnamed" (translated), not parameterised. */
        GrooveTemplate();

        /** Reads a "GROOVETEMPLATE" element (its tag compared ignoring case); a null element or
            one of another tag gives the defaults. */
        explicit GrooveTemplate (const juce::XmlElement*);

        /** A new "GROOVETEMPLATE" element: the attributes, then a "SHIFT" per step up to the
            last non-zero one among the first numberOfNotes steps, each delta rounded to 0.001. */
        std::unique_ptr<juce::XmlElement> createXml() const;

        void setName (const juce::String& newName) { name = newName; }

        /** Stores the shift of a step (filling earlier steps with 0): divided by the strength
            when the template is parameterised, then limited to -1..1. A negative step is ignored. */
        void setLatenessProportion (int step, float lateness, float strength);

        /** The position moved by the groove; the strength counts only for a parameterised
            template. A template without steps leaves positions where they are. */
        core::BeatPosition applyToBeat (core::BeatPosition, float strength) const;

        /** The same in time, through the edit's tempo sequence. */
        core::TimePosition applyToEditTime (core::TimePosition, float strength, Edit&) const;

        /** One shift per grid step; steps past the end count as 0. */
        juce::Array<float> latenesses;
        int numberOfNotes = 16;
        int notesPerBeat = 2;
        juce::String name;
        bool parameterized = false;
    };
} // namespace ostrel::engine
