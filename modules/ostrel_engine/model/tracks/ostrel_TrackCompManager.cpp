#include "ostrel_TrackCompManager.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <vector>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier trackCompType ("TRACKCOMP"), compSectionType ("COMPSECTION"), nameProperty ("name"),
            includedColourProperty ("includedColour"), excludedColourProperty ("excludedColour"),
            timecodeFormatProperty ("timecodeFormat"), trackProperty ("track"), endProperty ("end");

        /** A section is never shorter than this, in the group's unit. */
        constexpr double minimumSectionLength = 0.01;

        double getCompCrossfadeSeconds (Engine& engine)
        {
            return static_cast<double> (engine.getPropertyStorage().getProperty (SettingID::compCrossfadeMs, 20)) / 1000.0;
        }
    } // namespace

    //==============================================================================
    TrackCompManager::CompSection::CompSection (const juce::ValueTree& v)
        : state (v)
    {
        updateFrom (trackProperty);
        updateFrom (endProperty);
    }

    void TrackCompManager::CompSection::updateFrom (const juce::Identifier& property)
    {
        if (property == trackProperty)
            track = EditItemID::fromVar (state.getProperty (trackProperty));
        else if (property == endProperty)
            end = static_cast<double> (state.getProperty (endProperty, 0.0));
    }

    //==============================================================================
    TrackCompManager::TrackComp::TrackComp (Edit& e, const juce::ValueTree& v)
        : ValueTreeObjectList<CompSection> (v)
        , state (v)
        , edit (e)
    {
        auto* um = &edit.getUndoManager();
        name.referTo (state, nameProperty, um);
        includedColour.referTo (state, includedColourProperty, um, juce::Colour (0xff008000));
        excludedColour.referTo (state, excludedColourProperty, um, juce::Colour (0xffff0000));
        timeFormat.referTo (state, timecodeFormatProperty, um, TimeFormat::seconds);

        rebuildObjects();
    }

    TrackCompManager::TrackComp::~TrackComp()
    {
        freeObjects();
        notifyListenersOfDeletion();
    }

    juce::String TrackCompManager::TrackComp::getSelectableDescription()
    {
        return TRANS ("Track Comp Group");
    }

    bool TrackCompManager::TrackComp::isSuitableType (const juce::ValueTree& v) const
    {
        return v.hasType (compSectionType);
    }

    TrackCompManager::CompSection* TrackCompManager::TrackComp::createNewObject (const juce::ValueTree& v)
    {
        auto* section = new CompSection (v);
        section->incReferenceCount();
        return section;
    }

    void TrackCompManager::TrackComp::deleteObject (CompSection* section)
    {
        section->decReferenceCount();
    }

    void TrackCompManager::TrackComp::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property)
    {
        if (v.hasType (compSectionType) && v.getParent() == state)
            if (const int index = indexOf (v); index >= 0)
                objects.getUnchecked (index)->updateFrom (property);
    }

    double TrackCompManager::TrackComp::toSeconds (double t) const
    {
        if (timeFormat.get() != TimeFormat::beats)
            return t;

        return edit.tempoSequence.toTime (core::BeatPosition::fromBeats (t)).inSeconds();
    }

    void TrackCompManager::TrackComp::setSectionEnd (CompSection& section, double newEnd)
    {
        section.state.setProperty (endProperty, newEnd, &edit.getUndoManager());
    }

    //==============================================================================
    juce::Array<TrackCompManager::TrackComp::SectionRange> TrackCompManager::TrackComp::getSectionsForTrack (const Track* track) const
    {
        juce::Array<SectionRange> result;
        double start = 0.0;

        for (auto* section : objects)
        {
            if (track == nullptr || section->track == track->itemID)
                result.add ({ section, start, std::max (section->end, start) });

            start = section->end;
        }

        return result;
    }

    juce::Array<core::TimeRange> TrackCompManager::TrackComp::getTimeRanges (const Track* track, double crossfadeSeconds) const
    {
        struct Span
        {
            double start, end;
        };

        std::vector<Span> spans;
        const double half = crossfadeSeconds / 2.0;

        for (auto& s : getSectionsForTrack (track))
            spans.push_back ({ toSeconds (s.start) - half, toSeconds (s.end) + half });

        // Overlapping neighbours meet in the middle of their overlap.
        for (size_t i = 1; i < spans.size(); ++i)
        {
            auto& earlier = spans[i - 1];
            auto& later = spans[i];

            if (later.start < earlier.end)
            {
                const double f = (earlier.end - later.start) / 2.0;
                earlier.end -= f;
                earlier.start = std::min (earlier.start, earlier.end);
                later.start += f;
                later.end = std::max (later.end, later.start);
            }
        }

        juce::Array<core::TimeRange> result;

        for (auto& s : spans)
            result.add (core::TimeRange::between (core::TimePosition::fromSeconds (s.start), core::TimePosition::fromSeconds (s.end)));

        return result;
    }

    juce::Array<core::TimeRange> TrackCompManager::TrackComp::getMuteTimes (const juce::Array<core::TimeRange>& ranges)
    {
        using core::TimePosition;
        juce::Array<core::TimeRange> result;
        auto current = ranges.isEmpty() ? TimePosition() : std::min (TimePosition(), ranges.getReference (0).getStart());

        for (auto& r : ranges)
        {
            result.add (core::TimeRange::between (current, r.getStart()));
            current = r.getEnd();
        }

        result.add (core::TimeRange::between (current, TimePosition::fromSeconds (std::numeric_limits<double>::max())));
        return result;
    }

    core::TimeRange TrackCompManager::TrackComp::getTimeRange() const
    {
        const double half = getCompCrossfadeSeconds (edit.engine) / 2.0;
        std::optional<std::pair<double, double>> span;

        for (auto& s : getSectionsForTrack (nullptr))
        {
            if (! s.section->track.isValid())
                continue;

            const double start = toSeconds (s.start) - half, end = toSeconds (s.end) + half;

            if (span)
                span = std::pair { std::min (span->first, start), std::max (span->second, end) };
            else
                span = std::pair { start, end };
        }

        if (! span)
            return {};

        return core::TimeRange::between (core::TimePosition::fromSeconds (span->first), core::TimePosition::fromSeconds (span->second));
    }

    //==============================================================================
    juce::ValueTree TrackCompManager::TrackComp::addSection (EditItemID track, double endTime, juce::UndoManager* um)
    {
        juce::ValueTree section (compSectionType);
        section.setProperty (trackProperty, track.toVar(), nullptr);
        section.setProperty (endProperty, endTime, nullptr);
        state.addChild (section, -1, um);

        struct ByEnd
        {
            static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
            {
                const auto ea = static_cast<double> (a.getProperty (endProperty, 0.0));
                const auto eb = static_cast<double> (b.getProperty (endProperty, 0.0));
                return ea < eb ? -1 : (eb < ea ? 1 : 0);
            }
        } byEnd;

        state.sort (byEnd, um, true);
        return section;
    }

    TrackCompManager::CompSection* TrackCompManager::TrackComp::addSection (juce::ReferenceCountedObjectPtr<Track> track, double endTime)
    {
        auto section = addSection (track != nullptr ? track->itemID : EditItemID(), endTime, &edit.getUndoManager());
        const int index = indexOf (section);
        return index >= 0 ? objects.getUnchecked (index) : nullptr;
    }

    TrackCompManager::CompSection* TrackCompManager::TrackComp::splitSectionAtTime (double time)
    {
        EditItemID track;

        for (auto& s : getSectionsForTrack (nullptr))
        {
            if (s.start <= time && time < s.end)
            {
                track = s.section->track;
                break;
            }
        }

        auto section = addSection (track, time, &edit.getUndoManager());
        const int index = indexOf (section);
        return index >= 0 ? objects.getUnchecked (index) : nullptr;
    }

    void TrackCompManager::TrackComp::removeSection (CompSection* section)
    {
        const int index = objects.indexOf (section);

        if (index < 0)
            return;

        auto* um = &edit.getUndoManager();
        auto sectionState = section->state;

        if (auto* next = objects[index + 1])
        {
            if (next->track.isValid())
                setSectionTrack (sectionState, {}, um); // a heard section follows: this one becomes a gap
            else
                state.removeChild (sectionState, um); // the following gap grows over it

            return;
        }

        auto* previous = objects[index - 1];

        if (previous == nullptr)
            return;

        if (! previous->track.isValid())
            state.removeChild (previous->state, um);

        state.removeChild (sectionState, um);
    }

    TrackCompManager::CompSection* TrackCompManager::TrackComp::moveSection (CompSection* section, double delta)
    {
        if (section == nullptr || delta == 0.0)
            return section;

        const bool isFirst = objects.getFirst() == section;

        if (isFirst && delta < 0.0)
            return section;

        double c = 0.0, b = 0.0;

        for (auto& s : getSectionsForTrack (nullptr))
        {
            if (s.section == section)
            {
                c = s.start;
                b = std::max (section->end, c);
                break;
            }
        }

        double d = c + delta;
        double e = std::max (b + delta, d);

        if (d < 0.0)
        {
            e = std::max (0.0, e - d);
            d = 0.0;
        }

        if (d != c || e != b)
        {
            removeSectionsWithinRange ({ std::min (c, d), std::max (b, e) }, section);

            if (auto* previous = objects[objects.indexOf (section) - 1])
                setSectionEnd (*previous, d);

            setSectionEnd (*section, e);
        }

        if (isFirst && delta > 0.0)
            addSection (EditItemID(), delta, &edit.getUndoManager());

        return section;
    }

    TrackCompManager::CompSection* TrackCompManager::TrackComp::moveSectionEndTime (CompSection* section, double newEnd)
    {
        if (section == nullptr)
            return section;

        double c = 0.0;

        for (auto& s : getSectionsForTrack (nullptr))
        {
            if (s.section == section)
            {
                c = s.start;
                break;
            }
        }

        const double b = section->end;

        if (newEnd >= std::max (b, c))
        {
            removeSectionsWithinRange ({ std::min (newEnd, c), newEnd }, section);
            setSectionEnd (*section, newEnd);
        }
        else if (newEnd - std::min (newEnd, c) >= minimumSectionLength)
        {
            setSectionEnd (*section, newEnd);
        }
        else
        {
            setSectionEnd (*section, c + minimumSectionLength);
        }

        return section;
    }

    int TrackCompManager::TrackComp::removeSectionsWithinRange (juce::Range<double> range, CompSection* except)
    {
        const auto table = getSectionsForTrack (nullptr);
        auto* um = &edit.getUndoManager();
        int numRemoved = 0;

        for (int i = table.size(); --i >= 0;)
        {
            const auto& s = table.getReference (i);

            // Read before a removal can delete the section.
            const bool startsBeforeRange = s.start < range.getStart();

            if (s.section != except && s.start >= range.getStart() && s.end <= range.getEnd())
            {
                state.removeChild (s.section->state, um);
                ++numRemoved;
            }

            if (startsBeforeRange)
                break;
        }

        return numRemoved;
    }

    void TrackCompManager::TrackComp::setSectionTrack (juce::ValueTree& section, EditItemID track, juce::UndoManager* um)
    {
        section.setProperty (trackProperty, track.toVar(), um);
    }

    void TrackCompManager::TrackComp::convertSectionEnds (TimeFormat from, TimeFormat to)
    {
        if (from == to)
            return;

        auto& tempo = edit.tempoSequence;

        for (auto* section : getSections())
        {
            const double converted = from == TimeFormat::beats
                                         ? tempo.toTime (core::BeatPosition::fromBeats (section->end)).inSeconds()
                                         : tempo.toBeats (core::TimePosition::fromSeconds (section->end)).inBeats();
            setSectionEnd (*section, converted);
        }
    }

    //==============================================================================
    TrackCompManager::TrackCompList::TrackCompList (Edit& e, const juce::ValueTree& v)
        : ValueTreeObjectList<TrackComp> (v)
        , edit (e)
    {
        rebuildObjects();
    }

    TrackCompManager::TrackCompList::~TrackCompList()
    {
        freeObjects();
    }

    bool TrackCompManager::TrackCompList::isSuitableType (const juce::ValueTree& v) const
    {
        return v.hasType (trackCompType);
    }

    TrackCompManager::TrackComp* TrackCompManager::TrackCompList::createNewObject (const juce::ValueTree& v)
    {
        auto* comp = new TrackComp (edit, v);
        comp->incReferenceCount();
        return comp;
    }

    void TrackCompManager::TrackCompList::deleteObject (TrackComp* comp)
    {
        comp->decReferenceCount();
    }

    //==============================================================================
    TrackCompManager::TrackCompManager (Edit& e)
        : edit (e)
    {
    }

    TrackCompManager::~TrackCompManager() = default;

    void TrackCompManager::initialise (const juce::ValueTree& trackComps)
    {
        state = trackComps;
        trackCompList = std::make_unique<TrackCompList> (edit, state);
    }

    int TrackCompManager::getNumGroups() const
    {
        return trackCompList != nullptr ? trackCompList->objects.size() : 0;
    }

    TrackCompManager::TrackComp* TrackCompManager::getTrackComp (int index) const
    {
        return trackCompList != nullptr ? trackCompList->objects[index] : nullptr;
    }

    juce::StringArray TrackCompManager::getCompNames() const
    {
        juce::StringArray names;

        for (int i = 0; i < getNumGroups(); ++i)
        {
            auto groupName = getTrackComp (i)->name.get();
            names.add (groupName.isNotEmpty() ? groupName : TRANS ("Comp Group") + " " + juce::String (i));
        }

        return names;
    }

    juce::String TrackCompManager::getCompName (int index) const
    {
        if (index == -1)
            return "<" + TRANS ("None") + ">";

        auto groupName = getCompNames()[index];
        return groupName.isNotEmpty() ? groupName : TRANS ("Comp Group") + " " + juce::String (index);
    }

    void TrackCompManager::setCompName (int index, const juce::String& newName)
    {
        if (auto* comp = getTrackComp (index))
            comp->name = newName;
    }

    int TrackCompManager::addGroup (const juce::String& groupName)
    {
        state.appendChild (juce::ValueTree (trackCompType, { { nameProperty, groupName } }), &edit.getUndoManager());
        return getNumGroups() - 1;
    }
} // namespace ostrel::engine
