#include "../tracks/AudioTrackTestSupport.h"

#include <ostrel_engine/model/tracks/ostrel_ArrangerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ChordTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MasterTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using ostrel::core::TimePosition;

    class EditGlobalTracksAndAudibilityTests : public AudioTrackFixture
    {
    protected:
        std::unique_ptr<Edit> editOfState (const juce::String& xml, int minimumAudioTracks)
        {
            Edit::Options options { *engine, juce::ValueTree::fromXml (xml), {}, Edit::forEditing, nullptr };
            options.minimumAudioTracks = minimumAudioTracks;
            return std::make_unique<Edit> (options);
        }

        static juce::StringArray pluginTypes (Track& t)
        {
            juce::StringArray types;

            for (auto* p : t.getAllPlugins())
                types.add (p->getPluginType());

            return types;
        }

        static double seconds (TimePosition t) { return t.inSeconds(); }
    };
} // namespace

//==============================================================================
TEST_F (EditGlobalTracksAndAudibilityTests, ANewEditGetsTheGlobalTracksAndItsAudioTracks)
{
    auto e = editOfState ("<EDIT/>", 2);

    ASSERT_NE (e->getArrangerTrack(), nullptr);
    ASSERT_NE (e->getTempoTrack(), nullptr);
    ASSERT_NE (e->getMarkerTrack(), nullptr);
    ASSERT_NE (e->getChordTrack(), nullptr);
    ASSERT_NE (e->getMasterTrack(), nullptr);

    EXPECT_EQ (e->getArrangerTrack()->state.getProperty ("name").toString(), "Arranger");
    EXPECT_EQ (e->getTempoTrack()->state.getProperty ("name").toString(), "Global");
    EXPECT_EQ (e->getMarkerTrack()->state.getProperty ("name").toString(), "Marker");
    EXPECT_EQ (e->getChordTrack()->state.getProperty ("name").toString(), "Chord");
    EXPECT_EQ (e->getMasterTrack()->state.getProperty ("name").toString(), "Master");

    const auto audioTracks = getTracksOfType<AudioTrack> (*e, true);
    ASSERT_EQ (audioTracks.size(), 2);
    EXPECT_EQ (pluginTypes (*audioTracks[0]), (juce::StringArray { "volume", "level" }));
    EXPECT_FALSE (e->getUndoManager().canUndo()) << "nothing of the set-up can be undone";

    // An edit that already has a tempo track gets no audio tracks.
    auto old = editOfState ("<EDIT><TEMPOTRACK name='Tempo'/></EDIT>", 2);
    EXPECT_TRUE (getTracksOfType<AudioTrack> (*old, true).isEmpty());
    EXPECT_EQ (old->getTempoTrack()->state.getProperty ("name").toString(), "Tempo");
}

TEST_F (EditGlobalTracksAndAudibilityTests, EnsuringAddsMissingTracksFirstAndRenamesOnlySomeOfTheOthers)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/></EDIT>");

    for (auto* t : { (Track*) edit->getArrangerTrack(), (Track*) edit->getTempoTrack(), (Track*) edit->getMarkerTrack(), (Track*) edit->getChordTrack(), (Track*) edit->getMasterTrack() })
        t->setName ("mine");

    edit->state.removeChild (edit->getArrangerTrack()->state, nullptr);
    edit->state.removeChild (edit->getChordTrack()->state, nullptr);
    ASSERT_EQ (edit->getArrangerTrack(), nullptr);

    edit->ensureArrangerTrack();
    edit->ensureTempoTrack();
    edit->ensureMarkerTrack();
    edit->ensureChordTrack();
    edit->ensureMasterTrack();

    EXPECT_TRUE (edit->state.getChild (0).hasType ("CHORDTRACK"));
    EXPECT_TRUE (edit->state.getChild (1).hasType ("ARRANGERTRACK"));
    EXPECT_EQ (edit->getArrangerTrack()->state.getProperty ("name").toString(), "Arranger");
    EXPECT_EQ (edit->getChordTrack()->state.getProperty ("name").toString(), "Chord");
    EXPECT_EQ (edit->getTempoTrack()->state.getProperty ("name").toString(), "mine") << "kept";
    EXPECT_EQ (edit->getMarkerTrack()->state.getProperty ("name").toString(), "Marker");
    EXPECT_EQ (edit->getMasterTrack()->state.getProperty ("name").toString(), "Master");

    // The second time nothing is added.
    const auto numChildren = edit->state.getNumChildren();
    edit->getArrangerTrack()->setName ("mine");
    edit->ensureArrangerTrack();
    edit->ensureChordTrack();
    EXPECT_EQ (edit->state.getNumChildren(), numChildren);
    EXPECT_EQ (edit->getArrangerTrack()->state.getProperty ("name").toString(), "mine");
}

//==============================================================================
TEST_F (EditGlobalTracksAndAudibilityTests, AudibleFlagsFollowMuteSoloAndSoloIsolate)
{
    struct Case
    {
        const char* description;
        std::function<void (juce::Array<AudioTrack*>&)> set;
        const char* audible; // a b c d e f
    };

    // a's output goes into b.
    const Case cases[] = {
        { "nothing soloed", [] (auto& t)
          { t[2]->setMute (true); },
          "110111" },
        { "a soloed", [] (auto& t)
          {
              t[0]->setSolo (true);
              t[3]->setSoloIsolate (true);
              t[4]->setSoloIsolate (true);
              t[4]->setMute (true); },
          "110100" },
        { "a soloed, b muted", [] (auto& t)
          {
              t[0]->setSolo (true);
              t[1]->setMute (true);
              t[2]->setSolo (true);
              t[2]->setMute (true); },
          "010000" },
    };

    for (auto& c : cases)
    {
        edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/><TRACK name='c'/><TRACK name='d'/><TRACK name='e'/><TRACK name='f'/></EDIT>");
        auto tracks = getTracksOfType<AudioTrack> (*edit, true);
        setOutputText (*tracks[0], "track 2");
        tracks[0]->getOutput().updateOutput();

        c.set (tracks);

        juce::String audible;

        for (auto* t : tracks)
            audible << (t->audible.load() ? "1" : "0");

        EXPECT_EQ (audible, c.audible) << c.description;
    }

    EXPECT_TRUE (edit->areAnyTracksMuted());
    EXPECT_TRUE (edit->areAnyTracksSolo());
    EXPECT_FALSE (edit->areAnyTracksSoloIsolate());

    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a' soloIsolate='1'/></EDIT>");
    EXPECT_FALSE (edit->areAnyTracksMuted());
    EXPECT_FALSE (edit->areAnyTracksSolo());
    EXPECT_TRUE (edit->areAnyTracksSoloIsolate());
}

//==============================================================================
TEST_F (EditGlobalTracksAndAudibilityTests, TimesOfInterestSkipTheBoundaryThePositionIsOn)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'><MIDICLIP start='1' length='2'/><MIDICLIP start='5' length='1'/></TRACK>"
                     "<FOLDERTRACK><TRACK name='b'><MIDICLIP start='2' length='2'/></TRACK></FOLDERTRACK></EDIT>");

    EXPECT_DOUBLE_EQ (edit->getLength().inSeconds(), 6.0) << "the clip inside the folder counts too";

    struct Case
    {
        double time, next, previous;
    };

    const Case cases[] = {
        { -1.0, 0.0, 0.0 },
        { 0.0, 1.0, 0.0 },
        { 1.0, 2.0, 0.0 },     // on a's start: the next boundary after it
        { 1.00005, 2.0, 0.0 }, // within the tolerance of the start
        { 3.0, 4.0, 2.0 },
        { 4.5, 5.0, 4.0 },
        { 5.5, 6.0, 5.0 }, // past b's clips: a's end
        { 6.0, 6.0, 5.0 },
        { 8.0, 6.0, 6.0 }, // past everything: the edit's length
    };

    for (auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (seconds (edit->getNextTimeOfInterest (TimePosition::fromSeconds (c.time))), c.next) << c.time;
        EXPECT_DOUBLE_EQ (seconds (edit->getPreviousTimeOfInterest (TimePosition::fromSeconds (c.time))), c.previous) << c.time;
    }

    // Moving a clip later empties the length kept.
    for (auto clip : findNamed (edit->state, "a"))
        if (clip.hasType ("MIDICLIP") && static_cast<double> (clip.getProperty ("start")) == 5.0)
            clip.setProperty ("start", 9.0, nullptr);

    EXPECT_DOUBLE_EQ (edit->getLength().inSeconds(), 10.0);
}
