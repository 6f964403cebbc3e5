#include "ostrel_TrackItem.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSections.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

namespace ostrel::engine
{
    namespace
    {
        struct TypeInfo
        {
            TrackItem::Type type;
            std::initializer_list<const char*> keywords;
            const char* elementType;
            const char* defaultName;
        };

        // In the order in which keywords are tested.
        const TypeInfo typeTable[] = {
            { TrackItem::Type::unknown, {}, nullptr, nullptr },
            { TrackItem::Type::wave, { "wave" }, "AUDIOCLIP", "New Audio Clip" },
            { TrackItem::Type::midi, { "midi" }, "MIDICLIP", "New MIDI Clip" },
            { TrackItem::Type::edit, { "edit" }, "EDITCLIP", "New Edit Clip" },
            { TrackItem::Type::step, { "sequencer" }, "STEPCLIP", "New Step Clip" },
            { TrackItem::Type::marker, { "marker", "barsBeatsMarker", "absoluteMarker" }, "MARKERCLIP", "New Marker" },
            { TrackItem::Type::pitch, { "pitch" }, nullptr, nullptr },
            { TrackItem::Type::timeSig, { "timesig" }, nullptr, nullptr },
            { TrackItem::Type::collection, { "collection" }, nullptr, nullptr },
            { TrackItem::Type::video, { "video" }, nullptr, nullptr },
            { TrackItem::Type::recording, {}, nullptr, nullptr },
            { TrackItem::Type::chord, { "chord" }, "CHORDCLIP", nullptr },
            { TrackItem::Type::arranger, { "arranger" }, "ARRANGERCLIP", "New Arranger" },
            { TrackItem::Type::container, { "container" }, "CONTAINERCLIP", "New Container Clip" },
        };

        const TypeInfo* findInfo (TrackItem::Type type)
        {
            for (auto& info : typeTable)
                if (info.type == type)
                    return &info;

            return nullptr;
        }
    } // namespace

    TrackItem::TrackItem (Edit& e, EditItemID id, Type t)
        : EditItem (e, id)
        , type (t)
    {
    }

    TrackItem::~TrackItem() = default;

    //==============================================================================
    TrackItem::Type TrackItem::stringToType (const juce::String& keyword)
    {
        for (auto& info : typeTable)
            for (auto* k : info.keywords)
                if (keyword == k)
                    return info.type;

        return Type::unknown;
    }

    juce::Identifier TrackItem::typeToIdentifier (Type t)
    {
        if (auto* info = findInfo (t); info != nullptr && info->elementType != nullptr)
            return info->elementType;

        return {};
    }

    juce::String TrackItem::getSuggestedNameForNewItem (Type t)
    {
        if (auto* info = findInfo (t); info != nullptr && info->defaultName != nullptr)
            return TRANS (info->defaultName);

        return {};
    }

    //==============================================================================
    core::BeatPosition TrackItem::getStartBeat() const
    {
        return edit.tempoSequence.toBeats (getPosition().getStart());
    }

    core::BeatPosition TrackItem::getEndBeat() const
    {
        return edit.tempoSequence.toBeats (getPosition().getEnd());
    }

    core::BeatRange TrackItem::getEditBeatRange() const
    {
        return toBeatsWithTempo (getPosition().time, edit.tempoSequence);
    }

    core::BeatDuration TrackItem::getLengthInBeats() const
    {
        const auto pos = getPosition();
        return edit.tempoSequence.toBeats (pos.getEnd()) - edit.tempoSequence.toBeats (pos.getStart());
    }

    core::BeatDuration TrackItem::getOffsetInBeats() const
    {
        const auto pos = getPosition();
        const auto bpm = edit.tempoSequence.getBpmAt (pos.getStart());
        return core::BeatDuration::fromBeats (pos.getOffset().inSeconds() * bpm / 60.0);
    }

    core::TimePosition TrackItem::getTimeOfRelativeBeat (core::BeatDuration b) const
    {
        return edit.tempoSequence.toTime (getStartBeat() + b);
    }

    //==============================================================================
    core::TimePosition toTimeWithTempo (core::BeatPosition b, TempoSequence& sequence)
    {
        return sequence.toTime (b);
    }

    core::TimeRange toTimeWithTempo (core::BeatRange r, TempoSequence& sequence)
    {
        return core::TimeRange::between (sequence.toTime (r.getStart()), sequence.toTime (r.getEnd()));
    }

    core::BeatRange toBeatsWithTempo (core::TimeRange r, TempoSequence& sequence)
    {
        return core::BeatRange::between (sequence.toBeats (r.getStart()), sequence.toBeats (r.getEnd()));
    }

    core::BeatRange toBeatsWithSections (core::TimeRange r, const TempoSections& sections)
    {
        return core::BeatRange::between (core::BeatPosition::fromBeats (sections.timeToBeats (r.getStart().inSeconds())),
                                         core::BeatPosition::fromBeats (sections.timeToBeats (r.getEnd().inSeconds())));
    }
} // namespace ostrel::engine
