#include "../model/edit/ClipEditingTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeSnapGrid.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    /** A focused selection manager on the edit, snapping to beats; at 120 bpm a beat lasts 0.5 s. */
    class NudgeTests : public ClipEditingFixture
    {
    protected:
        /** The selection manager lets go of the previous edit before that edit goes. */
        Edit& loadFocusedEdit (const juce::String& xml)
        {
            sm.reset();
            heldEdit = loadEdit (xml);
            auto* edit = heldEdit.get();
            sm = std::make_unique<SelectionManager> (*engine);
            sm->setEdit (edit);
            ui().focusedSelection = sm.get();
            ui().focusedEdit = edit;
            edit->getTransport().snapType = TimecodeSnapGrid { 1, 9 };
            return *edit;
        }

        void TearDown() override
        {
            ui().focusedSelection = nullptr;
            ui().focusedEdit = nullptr;
            sm.reset();
            heldEdit.reset();
            ClipEditingFixture::TearDown();
        }

        std::unique_ptr<Edit> heldEdit;
        std::unique_ptr<SelectionManager> sm;
    };

    const char* twoTracks = "<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut'>"
                            "<AUTOMATIONCURVE paramID='cut'><POINT t='1' v='1' c='0'/><POINT t='1.2' v='0' c='0'/></AUTOMATIONCURVE></PLUGIN>"
                            "<MIDICLIP id='5001' start='1.1' length='1'/><MIDICLIP id='5002' start='4' length='1'/></TRACK>"
                            "<TRACK name='b'><PLUGIN type='testPlugin' name='Synth' params='cut'/>"
                            "<MIDICLIP id='5003' start='0.2' length='1'/></TRACK></EDIT>";
} // namespace

TEST_F (NudgeTests, RightAndLeftMoveTheFirstClipToTheNextBeatAndTheOthersAlong)
{
    struct Case
    {
        const char* direction;
        const char* trackA;
        const char* trackB;
    };

    // The first clip starts at 1.1 s: right goes to 1.5 s (+0.4), left to 1 s (-0.1); the clip
    // at 0.2 s cannot go before 0.
    for (auto c : { Case { "right", "1.5-2.5 4.4-5.4", "0.6-1.6" },
                    Case { "nudge left or right", "1.5-2.5 4.4-5.4", "0.6-1.6" },
                    Case { "move left", "1-2 3.9-4.9", "0.1-1.1" },
                    Case { "sideways", "1.1-2.1 4-5", "0.2-1.2" } })
    {
        auto* edit = &loadFocusedEdit (twoTracks);
        sm->select (&clip (*edit, 5001));
        sm->select (&clip (*edit, 5002), true);
        sm->select (&clip (*edit, 5003), true);
        engine->getUIBehaviour().nudgeSelected (c.direction);
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), c.trackA) << c.direction;
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), c.trackB) << c.direction;
        EXPECT_EQ (describeCurve (curveOf (*track (*edit, "a"))), "1:1 1.2:0") << "nudgeSelected moves no automation";
    }

    {
        // Clips are kept at or before 48 hours.
        auto* edit = &loadFocusedEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='172799.9' length='1'/>"
                                     "<MIDICLIP id='5002' start='172799.95' length='1'/></TRACK></EDIT>");
        sm->select (&clip (*edit, 5001));
        sm->select (&clip (*edit, 5002), true);
        engine->getUIBehaviour().nudgeSelected ("right");

        for (auto* c : clipTrack (*edit, "a").getClips())
            EXPECT_LE (c->getPosition().getEnd().inSeconds(), 172800.0);
    }

    {
        // With the flag, the automation under the clip moves with it.
        auto* edit = &loadFocusedEdit (twoTracks);
        sm->select (&clip (*edit, 5001));
        engine->getUIBehaviour().nudgeSelectedInEdit (*edit, "right", true);
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "1.5-2.5 4-5");
        // The ramp from 0.5 at 1.1 s to 0 at 1.2 s now runs from 1.5 s to 1.6 s.
        EXPECT_NEAR (curveOf (*track (*edit, "a")).getValueAt (secs (1.15), -1.0f), 0.0f, 0.01f);
        EXPECT_NEAR (curveOf (*track (*edit, "a")).getValueAt (secs (1.55), -1.0f), 0.25f, 0.01f);
    }
}

TEST_F (NudgeTests, UpAndDownMoveEveryClipToTheNeighbouringTrack)
{
    {
        auto* edit = &loadFocusedEdit (twoTracks);
        sm->select (&clip (*edit, 5001));
        engine->getUIBehaviour().nudgeSelected ("down");
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "4-5");
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "0.2-1.2 1.1-2.1");

        // Track b is the last track: nothing moves while one selected clip is on it.
        sm->select (&clip (*edit, 5002), true);
        engine->getUIBehaviour().nudgeSelected ("down");
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "4-5");

        engine->getUIBehaviour().nudgeSelected ("up");
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "1.1-2.1 4-5") << "5002 stays: the track above holds no clips";
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "0.2-1.2");
    }

    {
        // With the flag, the automation moves to the destination track's matching parameter.
        auto* edit = &loadFocusedEdit (twoTracks);
        sm->select (&clip (*edit, 5001));
        engine->getUIBehaviour().nudgeSelectedInEdit (*edit, "down", true);
        EXPECT_NEAR (curveOf (*track (*edit, "b")).getValueAt (secs (1.15), -1.0f), 0.25f, 0.01f);
        EXPECT_NEAR (curveOf (*track (*edit, "a")).getValueAt (secs (1.15), -1.0f), 0.0f, 0.01f);
    }

    {
        // A group's clips count as selected; nothing is focused, nothing moves.
        auto* edit = &loadFocusedEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='1' groupID='7001'/></TRACK>"
                                     "<TRACK name='b'/></EDIT>");
        sm->select (clipTrack (*edit, "a").getCollectionClip (0));
        engine->getUIBehaviour().nudgeSelected ("down");
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "0-1");

        ui().focusedSelection = nullptr;
        engine->getUIBehaviour().nudgeSelected ("up");
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "0-1");
    }
}
