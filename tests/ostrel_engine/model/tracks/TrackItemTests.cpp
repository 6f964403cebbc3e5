#include "TrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_TrackItem.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    using TrackItemTests = TracksFixture;
    using Type = TrackItem::Type;

    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }
    core::BeatPosition beats (double b) { return core::BeatPosition::fromBeats (b); }
} // namespace

TEST_F (TrackItemTests, KeywordsElementTypesAndDefaultNamesFollowTheTable)
{
    struct Keyword
    {
        const char* text;
        Type type;
    };

    for (auto k : { Keyword { "wave", Type::wave }, Keyword { "midi", Type::midi }, Keyword { "edit", Type::edit }, Keyword { "sequencer", Type::step }, Keyword { "marker", Type::marker }, Keyword { "barsBeatsMarker", Type::marker }, Keyword { "absoluteMarker", Type::marker }, Keyword { "pitch", Type::pitch }, Keyword { "timesig", Type::timeSig }, Keyword { "collection", Type::collection }, Keyword { "video", Type::video }, Keyword { "chord", Type::chord }, Keyword { "arranger", Type::arranger }, Keyword { "container", Type::container }, Keyword { "Wave", Type::unknown }, Keyword { " wave", Type::unknown }, Keyword { "", Type::unknown }, Keyword { "step", Type::unknown }, Keyword { "recording", Type::unknown } })
        EXPECT_EQ (TrackItem::stringToType (k.text), k.type) << k.text;

    struct Row
    {
        Type type;
        const char* element;
        const char* name;
    };

    for (auto r : { Row { Type::unknown, "", "" }, Row { Type::wave, "AUDIOCLIP", "New Audio Clip" }, Row { Type::midi, "MIDICLIP", "New MIDI Clip" }, Row { Type::edit, "EDITCLIP", "New Edit Clip" }, Row { Type::step, "STEPCLIP", "New Step Clip" }, Row { Type::marker, "MARKERCLIP", "New Marker" }, Row { Type::pitch, "", "" }, Row { Type::timeSig, "", "" }, Row { Type::collection, "", "" }, Row { Type::video, "", "" }, Row { Type::recording, "", "" }, Row { Type::chord, "CHORDCLIP", "" }, Row { Type::arranger, "ARRANGERCLIP", "New Arranger" }, Row { Type::container, "CONTAINERCLIP", "New Container Clip" } })
    {
        EXPECT_EQ (TrackItem::typeToIdentifier (r.type).toString(), r.element) << (int) r.type;
        EXPECT_EQ (TrackItem::getSuggestedNameForNewItem (r.type), r.name) << (int) r.type;
    }

    EXPECT_TRUE (TrackItem::typeToIdentifier (Type::pitch).isNull());
    EXPECT_TRUE (TrackItem::typeToIdentifier (static_cast<Type> (99)).isNull());
}

TEST_F (TrackItemTests, BeatQueriesConvertThroughTheTempoSequence)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' name='c' start='2' length='2' offset='0.5'/></TRACK></EDIT>");
    auto* track = dynamic_cast<ClipTrack*> (TracksFixture::track (*edit, "a"));
    ASSERT_NE (track, nullptr);
    ASSERT_EQ (track->getClips().size(), 1);
    auto& clip = *track->getClips().getFirst();

    EXPECT_DOUBLE_EQ (clip.getStartBeat().inBeats(), 4.0);
    EXPECT_DOUBLE_EQ (clip.getEndBeat().inBeats(), 8.0);
    EXPECT_DOUBLE_EQ (clip.getLengthInBeats().inBeats(), 4.0);
    EXPECT_DOUBLE_EQ (clip.getOffsetInBeats().inBeats(), 1.0);
    EXPECT_DOUBLE_EQ (clip.getTimeOfRelativeBeat (core::BeatDuration::fromBeats (2.0)).inSeconds(), 3.0);
    EXPECT_EQ (clip.getEditBeatRange(), core::BeatRange::between (beats (4.0), beats (8.0)));

    // A change of tempo is seen at once: the queries complete the pending rebuild.
    edit->tempoSequence.getTempo (0)->bpm = 60.0;
    EXPECT_DOUBLE_EQ (clip.getStartBeat().inBeats(), 2.0);
    EXPECT_DOUBLE_EQ (clip.getOffsetInBeats().inBeats(), 0.5);
}

TEST_F (TrackItemTests, FreeConversionsUseTheSectionsAndTheFirstSectionBeforeAll)
{
    auto edit = loadEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/><TEMPO startBeat='8' bpm='60' curve='1'/>"
                          "<TIMESIG startBeat='0' numerator='4' denominator='4'/></TEMPOSEQUENCE></EDIT>");
    auto& tempo = edit->tempoSequence;

    EXPECT_DOUBLE_EQ (toTimeWithTempo (beats (10.0), tempo).inSeconds(), 6.0);
    EXPECT_EQ (toTimeWithTempo (core::BeatRange::between (beats (2.0), beats (10.0)), tempo),
               core::TimeRange::between (secs (1.0), secs (6.0)));
    EXPECT_EQ (toBeatsWithTempo (core::TimeRange::between (secs (-1.0), secs (6.0)), tempo),
               core::BeatRange::between (beats (-2.0), beats (10.0)));

    tempo.flushPendingUpdates();
    EXPECT_EQ (toBeatsWithSections (core::TimeRange::between (secs (-1.0), secs (6.0)), tempo.getTempoSections()),
               core::BeatRange::between (beats (-2.0), beats (10.0)));

    // The section form does not wait for a pending rebuild.
    tempo.getTempo (1)->bpm = 120.0;
    EXPECT_DOUBLE_EQ (toBeatsWithSections (core::TimeRange::between (secs (0.0), secs (6.0)), tempo.getTempoSections()).getEnd().inBeats(), 10.0);
    EXPECT_DOUBLE_EQ (toBeatsWithTempo (core::TimeRange::between (secs (0.0), secs (6.0)), tempo).getEnd().inBeats(), 12.0);
}
