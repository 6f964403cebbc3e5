#include "TrackTestSupport.h"

#include <algorithm>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/edit/ostrel_PitchSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_ArrangerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_AutomationTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ChordTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MasterTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>
#include <ostrel_engine/plugins/internal/ostrel_FreezePointPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }

    class SpecialTrackTests : public TracksFixture
    {
    protected:
        /** The start beats of the key changes, time signatures or tempos, joined by spaces. */
        template <typename Settings>
        static juce::String startBeats (const Settings& settings)
        {
            juce::StringArray beats;

            for (auto* s : settings)
                beats.add (juce::String (s->startBeat.get().inBeats()));

            return beats.joinIntoString (" ");
        }

        /** "kind@start" of each item of the tempo track, in item order. */
        static juce::String itemList (TempoTrack& t)
        {
            juce::StringArray items;

            for (int i = 0; i < t.getNumTrackItems(); ++i)
            {
                auto* item = t.getTrackItem (i);
                items.add ((item->type == TrackItem::Type::timeSig ? "sig@" : "key@") + juce::String (item->getPosition().getStart().inSeconds()));
            }

            return items.joinIntoString (" ");
        }
    };
} // namespace

TEST_F (SpecialTrackTests, NamesAreFixedExceptTheChordTracksAndRenamingOnlyChangesTheStoredName)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><AUTOMATIONTRACK name='lane'/></TRACK></EDIT>");

    struct Case
    {
        Track* track;
        const char* name;
        const char* description;
        bool showsStoredName;
    };

    auto* lane = track (*edit, "lane");
    ASSERT_NE (lane, nullptr);

    const Case cases[] = {
        { edit->getArrangerTrack(), "Arranger", "Arranger", false },
        { edit->getChordTrack(), "Chord", "Chord Track", true },
        { edit->getMarkerTrack(), "Marker", "Marker", false },
        { edit->getTempoTrack(), "Tempo", "Global Track", false },
        { edit->getMasterTrack(), "Master", "Master Track", false },
        { lane, "", "Automation", false }, // its parameter can't be found: no dash, no quotes
    };

    auto plugin = edit->getPluginCache().getOrCreatePluginFor (juce::ValueTree::fromXml ("<PLUGIN type='testPlugin'/>"));
    ASSERT_NE (plugin, nullptr);

    for (auto& c : cases)
    {
        ASSERT_NE (c.track, nullptr) << c.name;
        auto& t = *c.track;
        EXPECT_EQ (t.getName(), c.name);
        EXPECT_EQ (t.getSelectableDescription(), c.description) << c.name;

        t.setName ("Renamed");
        EXPECT_EQ (t.state.getProperty ("name").toString(), "Renamed") << c.name;
        EXPECT_EQ (t.getName(), c.showsStoredName ? "Renamed" : c.name);

        // Exactly one kind test answers true; only the master track holds a plugin.
        const bool kinds[] = { t.isArrangerTrack(), t.isChordTrack(), t.isMarkerTrack(), t.isTempoTrack(), t.isMasterTrack(), t.isAutomationTrack() };
        EXPECT_EQ (std::count (std::begin (kinds), std::end (kinds), true), 1) << c.name;
        EXPECT_FALSE (t.isAudioTrack() || t.isFolderTrack()) << c.name;
        EXPECT_EQ (t.canContainPlugin (plugin.get()), t.isMasterTrack()) << c.name;
    }
}

TEST_F (SpecialTrackTests, TheMasterTrackHoldsTheEditsMasterPluginsAndRefusesAFreezePoint)
{
    auto edit = loadEdit ("<EDIT><MASTERPLUGINS><PLUGIN type='testPlugin' name='m'/></MASTERPLUGINS></EDIT>");
    auto* master = edit->getMasterTrack();
    ASSERT_NE (master, nullptr);

    auto& masterList = edit->getMasterPluginList();
    ASSERT_EQ (masterList.getPlugins().size(), 1);
    EXPECT_EQ (master->getAllPlugins(), masterList.getPlugins()) << "the same plugin objects";

    // Adding through the master track adds to the edit's master list.
    auto added = master->pluginList.insertPlugin (juce::ValueTree::fromXml ("<PLUGIN type='testPlugin' name='n'/>"), -1);
    ASSERT_NE (added, nullptr);
    ASSERT_EQ (masterList.getPlugins().size(), 2);
    EXPECT_EQ (masterList.getPlugins()[1], added);
    EXPECT_EQ (edit->state.getChildWithName ("MASTERPLUGINS").getNumChildren(), 2);
    EXPECT_FALSE (master->state.getChildWithName ("PLUGIN").isValid()) << "nothing lands in the track's own element";

    // A freeze point is refused, and adding one changes nothing.
    auto freezePoint = edit->getPluginCache().getOrCreatePluginFor (juce::ValueTree::fromXml ("<PLUGIN type='freezePoint'/>"));
    ASSERT_NE (dynamic_cast<FreezePointPlugin*> (freezePoint.get()), nullptr);
    EXPECT_FALSE (master->canContainPlugin (freezePoint.get()));
    EXPECT_FALSE (master->canContainPlugin (nullptr));
    EXPECT_EQ (master->pluginList.insertPlugin (freezePoint->state, -1), nullptr);
    EXPECT_EQ (masterList.getPlugins().size(), 2);
}

TEST_F (SpecialTrackTests, ChordsOverlapBeyondATolerance)
{
    struct Case
    {
        const char* clips; // "start length" pairs in list order
        bool warns;
    };

    const Case cases[] = {
        { "", false },
        { "0 4", false },
        { "0 4, 4 4", false },             // touching
        { "0 4, 3.99995 4.00005", false }, // within 0.0001 s
        { "0 4, 3.5 4.5", true },
        { "3.5 4.5, 0 4", true },           // list order, not time order
        { "0 10, 2 1", true },              // one inside the other
        { "0 4, 3.99993 0.0001", true },    // a 0.0001 s chord: tolerance 0.00005 s
        { "0 4, 3.99996 0.0001", false },   // ... which this stays within
        { "0 1, 5 1, 10 4, 13.9 2", true }, // a later pair
    };

    for (auto& c : cases)
    {
        const auto clips = juce::StringArray::fromTokens (c.clips, ",", {});
        juce::String xml ("<EDIT><CHORDTRACK>");
        int id = 5001;

        for (auto& clip : clips)
        {
            auto parts = juce::StringArray::fromTokens (clip.trim(), " ", {});
            xml << "<MIDICLIP id='" << id++ << "' start='" << parts[0] << "' length='" << parts[1] << "'/>";
        }

        xml << "</CHORDTRACK></EDIT>";

        auto edit = loadEdit (xml);
        auto* chords = edit->getChordTrack();
        ASSERT_NE (chords, nullptr);
        ASSERT_EQ (chords->getClips().size(), clips.size()) << c.clips;

        EXPECT_EQ (chords->getOverlapWarning(),
                   c.warns ? "This track contains overlapping chords. Portions of some chord are ignored." : "")
            << c.clips;
    }
}

TEST_F (SpecialTrackTests, TheTempoTrackShowsTimeSignaturesAndKeysSortedByTime)
{
    // 120 bpm in 4/4: a beat is 0.5 s.
    auto edit = loadEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/>"
                          "<TIMESIG startBeat='0' numerator='4' denominator='4'/><TIMESIG startBeat='8' numerator='3' denominator='4'/></TEMPOSEQUENCE>"
                          "<PITCHSEQUENCE><PITCH startBeat='0' pitch='60'/><PITCH startBeat='4' pitch='62'/><PITCH startBeat='8' pitch='64'/></PITCHSEQUENCE>"
                          "<TRACK name='a'><MIDICLIP id='5001' start='0' length='1'/></TRACK></EDIT>");
    auto* tempoTrack = edit->getTempoTrack();
    ASSERT_NE (tempoTrack, nullptr);
    auto& t = *tempoTrack;

    EXPECT_EQ (t.getNumTrackItems(), 5);
    EXPECT_EQ (itemList (t), "sig@0 key@0 key@2 sig@4 key@4") << "a time signature comes before a key at the same time";
    EXPECT_EQ (t.getTrackItem (-1), nullptr);
    EXPECT_EQ (t.getTrackItem (5), nullptr);
    EXPECT_EQ (t.getTrackItem (0), edit->tempoSequence.getTimeSig (0));
    EXPECT_EQ (t.getTrackItem (4), edit->pitchSequence.getPitch (2));
    EXPECT_EQ (t.getTrackItem (3)->getTrack(), &t);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (t.indexOfTrackItem (t.getTrackItem (i)), i);

    auto* clip = dynamic_cast<ClipTrack&> (*track (*edit, "a")).getClips()[0];
    EXPECT_EQ (t.indexOfTrackItem (clip), -1);
    EXPECT_EQ (t.indexOfTrackItem (nullptr), -1);

    // Items: sig [0, 4), key [0, 2), key [2, 4), sig [4, 5), key [4, 5).
    for (auto [time, index] : { std::pair { -1.0, 0 }, { 0.0, 0 }, { 1.0, 1 }, { 2.0, 2 }, { 3.0, 2 }, { 4.5, 4 }, { 5.0, 5 }, { 10.0, 5 } })
        EXPECT_EQ (t.getIndexOfNextTrackItemAt (secs (time)), index) << time;

    EXPECT_EQ (t.getNextTrackItemAt (secs (3.0)), edit->pitchSequence.getPitch (1));
    EXPECT_EQ (t.getNextTrackItemAt (secs (10.0)), nullptr);

    // The items are gathered again for each query.
    edit->pitchSequence.insertPitch (core::BeatPosition::fromBeats (2.0), 67);
    EXPECT_EQ (itemList (t), "sig@0 key@0 key@1 key@2 sig@4 key@4");
}

TEST_F (SpecialTrackTests, InsertingSpaceMovesEveryChangeFromThePointByBeatsAtTheTempoBeforeIt)
{
    struct Case
    {
        double time, length;
        const char *tempos, *timeSigs, *keys;
    };

    // Tempo changes at beats 0 (120 bpm), 4 (120 bpm) and 8 (60 bpm, at 4 s); time signatures
    // and keys at beats 0, 4 (2 s) and 6 (3 s).
    const Case cases[] = {
        { 2.0, 2.0, "0 8 12", "0 8 10", "0 8 10" }, // the changes exactly at the point move too, the later first
        { 2.2, 1.0, "0 4 10", "0 4 8", "0 4 8" },
        { 4.0, 1.0, "0 4 10", "0 4 6", "0 4 6" }, // 2 beats at 120 bpm, not 1 at 60
        { 0.0, 1.0, "0 6 10", "0 6 8", "0 6 8" }, // never the first of each
        { 9.0, 1.0, "0 4 8", "0 4 6", "0 4 6" },  // nothing after the point
    };

    for (auto& c : cases)
    {
        auto edit = loadEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/><TEMPO startBeat='4' bpm='120' curve='1'/>"
                              "<TEMPO startBeat='8' bpm='60' curve='1'/><TIMESIG startBeat='0' numerator='4' denominator='4'/>"
                              "<TIMESIG startBeat='4' numerator='2' denominator='4'/><TIMESIG startBeat='6' numerator='4' denominator='4'/></TEMPOSEQUENCE>"
                              "<PITCHSEQUENCE><PITCH startBeat='0'/><PITCH startBeat='4'/><PITCH startBeat='6'/></PITCHSEQUENCE></EDIT>");
        auto& tempo = edit->tempoSequence;

        edit->getTempoTrack()->insertSpaceIntoTrack (secs (c.time), core::TimeDuration::fromSeconds (c.length));

        EXPECT_EQ (startBeats (tempo.getTempos()), c.tempos) << c.time;
        EXPECT_EQ (startBeats (tempo.getTimeSigs()), c.timeSigs) << c.time;
        EXPECT_EQ (startBeats (edit->pitchSequence.getPitches()), c.keys) << c.time;
    }
}
