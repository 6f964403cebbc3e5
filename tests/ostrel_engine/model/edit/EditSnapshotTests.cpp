#include "EditFileTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_EditSnapshot.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    struct CountingListener : public EditSnapshot::Listener
    {
        void editSnapshotChanged (EditSnapshot&) override { ++notices; }
        int notices = 0;
    };

    class EditSnapshotTests : public EditFileFixture
    {
    protected:
        EditSnapshot::Ptr snapshotOf (int itemID) { return EditSnapshot::getEditSnapshot (*engine, idOf (itemID)); }

        static juce::String flagsOf (const EditSnapshot& s)
        {
            juce::String text;

            for (int i = 0; i < s.getNumTracks(); ++i)
                text << (s.isAudioTrack (i) ? "a" : "-") << (s.isTrackMuted (i) ? "m" : "-") << (s.isTrackSolo (i) ? "s" : "-")
                     << (s.isTrackSoloIsolate (i) ? "i" : "-") << " ";

            return text.trim();
        }
    };
} // namespace

TEST_F (EditSnapshotTests, TheSummaryIsReadFromTheStoredEdit)
{
    const juce::String xml = R"(<EDIT lastSignificantChange="18c0a1b2c3d">)"
                             R"(<TRANSPORT loopPoint1="10" loopPoint2="4.5"/>)"
                             R"(<TEMPOSEQUENCE><TEMPO bpm="98.5"/><TEMPO bpm="60"/><TIMESIG numerator="7" denominator="8"/></TEMPOSEQUENCE>)"
                             R"(<PITCHSEQUENCE><PITCH pitch="62"/></PITCHSEQUENCE>)"
                             R"(<TRACK id="1001" mute="1"><MIDICLIP source="a1/2"/><EDITCLIP source="51/20"/><EDITCLIP/></TRACK>)"
                             R"(<TRACK id="1002" name="Bass" solo=" true" soloIsolate="no"/>)"
                             R"(<MARKERTRACK id="1003"><MARKERCLIP name="Verse" colour="ff00ff00" start="2" length="3"/>)"
                             R"(<MARKERCLIP start="8" length="1"/><MARKERCLIP name="Empty" start="9" length="0"/></MARKERTRACK>)"
                             R"(<FOLDERTRACK id="1004" name="Folder" soloIsolate="Y"><TRACK id="1005"/><TRACK id="1006" name="Lead"/></FOLDERTRACK>)"
                             R"(<VIDEO/><TRACK id="1007"/></EDIT>)";

    makeEngineWithProject ({ writeProjectEdit (0x10, "Summary.ostreledit", xml, 12.5) });
    auto s = snapshotOf (0x10);
    ASSERT_NE (s, nullptr);

    EXPECT_EQ (s->getName(), "Summary");
    EXPECT_EQ (s->getSourceFile(), projectFile.getSiblingFile ("Summary.ostreledit"));
    EXPECT_EQ (s->getLastSaveTime(), 0x18c0a1b2c3dLL);
    EXPECT_DOUBLE_EQ (s->getLength().inSeconds(), 12.5);
    EXPECT_TRUE (s->hasLoopRange());
    EXPECT_DOUBLE_EQ (s->getLoopRange().getStart().inSeconds(), 4.5);
    EXPECT_DOUBLE_EQ (s->getLoopRange().getEnd().inSeconds(), 10.0);
    EXPECT_DOUBLE_EQ (s->getTempo(), 98.5);
    EXPECT_EQ (s->getTimeSigNumerator(), 7);
    EXPECT_EQ (s->getTimeSigDenominator(), 8);
    EXPECT_EQ (s->getPitch(), 62);

    // Unnamed audio tracks count every audio track before them, named or not; an unnamed
    // marker track takes the count as it stands.
    EXPECT_EQ (s->getTrackNames(), (juce::StringArray { "Track 1", "Bass", "Track 3", "Folder", "Track 3", "Lead", "Track 5" }));
    EXPECT_EQ (s->getNumTracks(), 7);
    EXPECT_EQ (s->getNumAudioTracks(), 5);
    EXPECT_EQ (flagsOf (*s), "am-- a-s- ---- ---i a--- a--- a---");
    EXPECT_EQ (s->getTrackIDs(), (juce::Array<juce::int64> { 1001, 1002, 1003, 1004, 1005, 1006, 1007 }));
    EXPECT_EQ (s->getEditClipSources(), (juce::Array<ProjectItemID> { ProjectItemID (0x51, 0x20), ProjectItemID() }));
    EXPECT_EQ (s->getAllSources(), (juce::Array<ProjectItemID> { ProjectItemID (0xa1, 2), ProjectItemID (0x51, 0x20) }));

    ASSERT_EQ (s->getMarkers().size(), 2) << "markers of length 0 are left out";
    EXPECT_EQ (s->getMarkers()[0].name, "Verse");
    EXPECT_EQ (s->getMarkers()[0].colour, 0xff00ff00u);
    EXPECT_DOUBLE_EQ (s->getMarkers()[0].range.getEnd().inSeconds(), 5.0);
    EXPECT_EQ (s->getMarkers()[1].name, "unnamed");
    EXPECT_EQ (s->getMarkers()[1].colour, 0u);

    EXPECT_EQ (s->getTrackIndexOfAudioTrack (0), 0);
    EXPECT_EQ (s->getTrackIndexOfAudioTrack (2), 4);
    EXPECT_EQ (s->getTrackIndexOfAudioTrack (4), 6);
    EXPECT_EQ (s->getTrackIndexOfAudioTrack (5), -1);
}

TEST_F (EditSnapshotTests, MissingPartsKeepTheirDefaults)
{
    makeEngineWithProject ({ writeProjectEdit (0x10, "A.ostreledit", R"(<EDIT><TEMPOSEQUENCE><TIMESIG denominator="2"/></TEMPOSEQUENCE><TRACK/></EDIT>)"),
                             writeProjectEdit (0x11, "B.ostreledit", R"(<EDIT><TEMPOSEQUENCE><TEMPO/></TEMPOSEQUENCE></EDIT>)"),
                             writeProjectEdit (0x12, "NotAnEdit.ostreledit", R"(<PROJECT><TRACK name="x"/></PROJECT>)"),
                             { 0x13, "Missing", "edit", "", "Missing.ostreledit", 0.0 } });

    const auto fileTime = projectFile.getSiblingFile ("A.ostreledit").getLastModificationTime().toMilliseconds();

    auto a = snapshotOf (0x10);
    EXPECT_EQ (a->getLastSaveTime(), fileTime);
    EXPECT_EQ (a->getTimeSigNumerator(), 0) << "a missing numerator reads as 0";
    EXPECT_EQ (a->getTimeSigDenominator(), 2);
    EXPECT_EQ (a->getPitch(), 60);
    EXPECT_FALSE (a->hasLoopRange());
    EXPECT_EQ (a->getTrackNames(), juce::StringArray { "Track 1" });

    auto b = snapshotOf (0x11);
    EXPECT_EQ (b->getTempo(), 0.0);
    EXPECT_EQ (b->getTimeSigNumerator(), 4) << "no time signature keeps 4/4";
    EXPECT_EQ (b->getTimeSigDenominator(), 4);

    for (int id : { 0x12, 0x13, 0x99 })
    {
        auto s = snapshotOf (id);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->getName(), "");
        EXPECT_EQ (s->getNumTracks(), 0);
        EXPECT_FALSE (s->getState().isValid());
    }
}

TEST_F (EditSnapshotTests, OneSnapshotPerItemAndNestedEditsAreListedOnce)
{
    makeEngineWithProject ({ writeProjectEdit (0x10, "A.ostreledit", R"(<EDIT><TRACK><EDITCLIP source="51/11"/><EDITCLIP source="51/12"/></TRACK></EDIT>)"),
                             writeProjectEdit (0x11, "B.ostreledit", R"(<EDIT><TRACK><EDITCLIP source="51/10"/></TRACK></EDIT>)"),
                             writeProjectEdit (0x12, "C.ostreledit", R"(<EDIT><TRACK><EDITCLIP source="51/11"/></TRACK></EDIT>)") });

    auto a = snapshotOf (0x10);
    EXPECT_EQ (snapshotOf (0x10), a);
    EXPECT_EQ (EditSnapshot::getEditSnapshot (*engine, {}), nullptr);

    juce::StringArray names;

    for (auto* s : a->getNestedEditObjects())
        names.add (s->getName());

    EXPECT_EQ (names, (juce::StringArray { "A", "B", "C" }));
}

TEST_F (EditSnapshotTests, OnlyRefreshAndNotifyTellsTheListeners)
{
    makeEngineWithProject ({ writeProjectEdit (0x10, "A.ostreledit", R"(<EDIT><TRACK name="One"/></EDIT>)") });
    auto s = snapshotOf (0x10);

    CountingListener listener;
    s->addListener (&listener);
    s->addListener (&listener);

    auto tree = juce::ValueTree::fromXml (R"(<EDIT><TRACK name="Two"/></EDIT>)");
    s->setState (tree, ostrel::core::TimeDuration::fromSeconds (3.0));
    tree.getChild (0).setProperty ("name", "Changed later", nullptr);
    EXPECT_EQ (s->getTrackNames(), juce::StringArray { "One" }) << "setState reads nothing";

    s->rebuildCache();
    EXPECT_EQ (s->getTrackNames(), juce::StringArray { "Two" }) << "the state as it was handed over";
    EXPECT_EQ (s->getName(), "A");
    EXPECT_DOUBLE_EQ (s->getLength().inSeconds(), 3.0);

    s->reloadFromProjectItem();
    EXPECT_EQ (s->getTrackNames(), juce::StringArray { "One" });
    EXPECT_EQ (listener.notices, 0);

    s->refreshAndNotify();
    EXPECT_EQ (listener.notices, 1) << "a listener is added once only";

    s->removeListener (&listener);
    s->refreshAndNotify();
    EXPECT_EQ (listener.notices, 1);
}
