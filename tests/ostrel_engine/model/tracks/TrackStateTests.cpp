#include "TrackTestSupport.h"

#include <ostrel_engine/model/tracks/ostrel_AutomationTrack.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using TrackStateTests = TracksFixture;

    /** A track whose mute and solo answers are set by the test. */
    struct MuteSoloTrack : public Track
    {
        MuteSoloTrack (Edit& e)
            : Track (e, juce::ValueTree ("TRACK"), false)
        {
        }

        ~MuteSoloTrack() override { notifyListenersOfDeletion(); }

        juce::String getSelectableDescription() override { return {}; }
        bool canContainPlugin (Plugin*) const override { return false; }
        bool isMuted (bool enclosing) const override { return muted || (enclosing && mutedAbove); }
        bool isSolo (bool indirect) const override { return soloed || (indirect && soloedAbove); }
        bool isSoloIsolate (bool indirect) const override { return isolated || (indirect && isolatedAbove); }

        bool muted = false, mutedAbove = false, soloed = false, soloedAbove = false, isolated = false, isolatedAbove = false;
    };
} // namespace

TEST_F (TrackStateTests, NamesAreCutTo64CharactersAndUnchangedNamesMakeNoUndoStep)
{
    auto edit = loadEdit ("<EDIT><TRACK name='t'/></EDIT>");
    auto* t = track (*edit, "t");
    auto& um = edit->getUndoManager();

    const auto longName = juce::String::repeatedString ("abcdefghij", 7);
    um.beginNewTransaction();
    t->setName (longName);
    EXPECT_EQ (t->getName(), longName.substring (0, 64));

    um.beginNewTransaction();
    t->setName ("Bass");
    um.beginNewTransaction();
    t->setName ("Bass");
    um.beginNewTransaction();

    EXPECT_TRUE (um.undo());
    EXPECT_EQ (t->getName(), longName.substring (0, 64)) << "one undo step for the two equal names";
    EXPECT_TRUE (um.undo());
    EXPECT_EQ (t->state.getProperty ("name").toString(), "t");
    EXPECT_FALSE (um.canUndo());
}

TEST_F (TrackStateTests, TagsAndAutomationModeAreStoredAsText)
{
    auto edit = loadEdit ("<EDIT><TRACK name='t'/><TRACK name='w' tags='dry_vocal|lead' automationMode='write'/>"
                          "<TRACK name='b' automationMode='bogus'/></EDIT>");
    auto* t = track (*edit, "t");

    t->setTags ({ "lead vocal", "take2" });
    EXPECT_EQ (t->state.getProperty ("tags").toString(), "lead_vocal|take2");
    EXPECT_EQ (t->getTags(), (juce::StringArray { "lead vocal", "take2" }));

    EXPECT_EQ (track (*edit, "w")->getTags(), (juce::StringArray { "dry vocal", "lead" }));
    t->state.setProperty ("tags", "a_b", nullptr);
    EXPECT_EQ (t->getTags(), (juce::StringArray { "a b" }));
    t->state.removeProperty ("tags", nullptr);
    EXPECT_TRUE (t->getTags().isEmpty());

    EXPECT_EQ (t->getAutomationMode(), AutomationMode::read);
    EXPECT_EQ (track (*edit, "w")->getAutomationMode(), AutomationMode::write);
    EXPECT_EQ (track (*edit, "b")->getAutomationMode(), AutomationMode::latch);

    t->setAutomationMode (AutomationMode::touch);
    EXPECT_EQ (t->state.getProperty ("automationMode").toString(), "touch");

    t->setColour (juce::Colour (0xff102030));
    EXPECT_EQ (t->state.getProperty ("colour").toString(), "ff102030");
    EXPECT_EQ (t->getColour(), juce::Colour (0xff102030));
}

TEST_F (TrackStateTests, ProcessingFollowsEveryEnclosingTrack)
{
    auto edit = loadEdit ("<EDIT><FOLDERTRACK name='f'>"
                          "  <TRACK name='a'><PLUGIN type='testPlugin' name='pa'/></TRACK>"
                          "  <FOLDERTRACK name='g' process='0'><TRACK name='b'><PLUGIN type='testPlugin' name='pb'/></TRACK></FOLDERTRACK>"
                          "</FOLDERTRACK><TRACK name='c'><PLUGIN type='testPlugin' name='pc'/></TRACK></EDIT>");
    auto* f = track (*edit, "f");
    auto pa = testPlugin (*track (*edit, "a"));
    auto pb = testPlugin (*track (*edit, "b"));
    auto pc = testPlugin (*track (*edit, "c"));
    ASSERT_TRUE (pa != nullptr && pb != nullptr && pc != nullptr);

    EXPECT_FALSE (track (*edit, "b")->isProcessingEnabled (true));
    EXPECT_TRUE (track (*edit, "b")->isProcessingEnabled (false));

    auto& um = edit->getUndoManager();
    um.beginNewTransaction();
    f->setProcessingEnabled (false);
    EXPECT_FALSE (pa->isProcessingEnabled());
    EXPECT_FALSE (pb->isProcessingEnabled());
    EXPECT_TRUE (pc->isProcessingEnabled());
    EXPECT_FALSE (track (*edit, "a")->isProcessingEnabled (true));

    um.beginNewTransaction();
    f->setProcessingEnabled (true);
    EXPECT_TRUE (pa->isProcessingEnabled());
    EXPECT_FALSE (pb->isProcessingEnabled()) << "its own folder still does not process";

    EXPECT_TRUE (um.undo());
    EXPECT_FALSE (f->isProcessingEnabled (false));
    EXPECT_FALSE (pa->isProcessingEnabled());
    EXPECT_FALSE (pb->isProcessingEnabled());
}

TEST_F (TrackStateTests, ABurstOfNameAndColourChangesTellsThePluginsOnce)
{
    auto edit = loadEdit ("<EDIT><TRACK name='t'><PLUGIN type='testPlugin'/><PLUGIN type='testPlugin'/></TRACK></EDIT>");
    auto* t = track (*edit, "t");
    auto* p1 = testPlugin (*t, 0);
    auto* p2 = testPlugin (*t, 1);
    ASSERT_TRUE (p1 != nullptr && p2 != nullptr);
    EXPECT_EQ (p1->trackDetailNotices, 2) << "the list tells a plugin it takes in: when the track is built, and again "
                                             "when the edit initialises its audio tracks once more at the end of the load";

    zephlan::test::runMessageLoopFor (20);
    p1->trackDetailNotices = p2->trackDetailNotices = 0;

    t->setName ("one");
    t->setName ("two");
    t->setColour (juce::Colours::red);
    t->setName ("three");

    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return p2->trackDetailNotices > 0; }));
    zephlan::test::runMessageLoopFor (20);
    EXPECT_EQ (p1->trackDetailNotices, 1);
    EXPECT_EQ (p2->trackDetailNotices, 1);

    t->setHidden (true);
    zephlan::test::runMessageLoopFor (20);
    EXPECT_EQ (p1->trackDetailNotices, 1) << "other properties tell nothing";
}

TEST_F (TrackStateTests, MuteAndSoloLightState)
{
    auto edit = loadEdit ("<EDIT/>");

    struct Case
    {
        const char* what;
        std::function<void (MuteSoloTrack&)> set;
        bool otherTrackSoloed;
        int expected;
    };

    const Case cases[] = {
        { "nothing", [] (MuteSoloTrack&) {}, false, 0 },
        { "soloed", [] (MuteSoloTrack& t)
          { t.soloed = true; },
          false,
          1 },
        { "soloed through its folder", [] (MuteSoloTrack& t)
          { t.soloedAbove = true; },
          false,
          2 },
        { "muted and soloed", [] (MuteSoloTrack& t)
          { t.muted = t.soloed = true; },
          false,
          9 },
        { "muted in a muted folder", [] (MuteSoloTrack& t)
          { t.muted = t.mutedAbove = true; },
          false,
          8 },
        { "unmuted in a muted folder", [] (MuteSoloTrack& t)
          { t.mutedAbove = true; },
          false,
          16 },
        { "isolated, another soloed", [] (MuteSoloTrack& t)
          { t.isolated = true; },
          true,
          5 },
        { "isolated, none soloed", [] (MuteSoloTrack& t)
          { t.isolated = true; },
          false,
          4 },
        { "isolated in a muted folder, another soloed", [] (MuteSoloTrack& t)
          { t.isolated = t.mutedAbove = true; },
          true,
          20 },
        { "isolated through its folder, another soloed", [] (MuteSoloTrack& t)
          { t.isolatedAbove = true; },
          true,
          6 },
        { "isolated through its muted folder, another soloed", [] (MuteSoloTrack& t)
          { t.isolatedAbove = t.mutedAbove = true; },
          true,
          20 },
        { "isolated through its folder, none soloed", [] (MuteSoloTrack& t)
          { t.isolatedAbove = true; },
          false,
          0 },
    };

    auto& rootList = edit->getTrackList();

    for (auto& c : cases)
    {
        MuteSoloTrack subject (*edit), other (*edit);
        c.set (subject);
        other.soloed = c.otherTrackSoloed;

        rootList.objects.add (&subject);
        rootList.objects.add (&other);
        EXPECT_EQ (subject.getMuteSoloLightState(), c.expected) << c.what;
        rootList.objects.removeFirstMatchingValue (&subject);
        rootList.objects.removeFirstMatchingValue (&other);
    }

    MuteSoloTrack t (*edit);
    EXPECT_TRUE (t.isAudibleWithSolos (false));
    EXPECT_FALSE (t.isAudibleWithSolos (true)) << "neither soloed nor isolated while others are soloed";
    t.isolatedAbove = true;
    EXPECT_TRUE (t.isAudibleWithSolos (true));
    t.mutedAbove = true;
    EXPECT_FALSE (t.isAudibleWithSolos (true));
    EXPECT_FALSE (t.isAudibleWithSolos (false));
}

TEST_F (TrackStateTests, TheShownParameterIsFoundByOwnerAndIdentifier)
{
    auto edit = loadEdit ("<EDIT><TRACK name='t'><PLUGIN type='testPlugin' name='p' params='gain,dup,dup'/>"
                          "<AUTOMATIONTRACK name='lane'/></TRACK>"
                          "<TRACK name='u'><PLUGIN type='testPlugin' name='q' params='gain'/></TRACK></EDIT>");
    auto* t = track (*edit, "t");
    auto* lane = dynamic_cast<AutomationTrack*> (track (*edit, "lane"));
    auto* p = testPlugin (*t);
    auto* q = testPlugin (*track (*edit, "u"));
    ASSERT_TRUE (lane != nullptr && p != nullptr && q != nullptr);

    auto params = p->getAutomatableParameters();
    ASSERT_EQ (params.size(), 3);

    EXPECT_EQ (findAutomatableParam (*edit, p->itemID, "gain").get(), params[0]);
    EXPECT_EQ (findAutomatableParam (*edit, q->itemID, "gain").get(), q->getAutomatableParameters()[0]);
    EXPECT_EQ (findAutomatableParam (*edit, p->itemID, "dup").get(), params[2]) << "the last match wins";
    EXPECT_EQ (findAutomatableParam (*edit, {}, "gain"), nullptr);
    EXPECT_EQ (findAutomatableParam (*edit, p->itemID, {}), nullptr);
    EXPECT_EQ (findAutomatableParam (*edit, p->itemID, "none"), nullptr);

    t->setShownAutomationParameter (params[0]);
    EXPECT_EQ (t->getShownAutomationParameter(), params[0]);
    EXPECT_EQ (EditItemID::fromVar (t->state.getProperty ("currentAutoParamPluginID")), p->itemID);
    EXPECT_EQ (t->state.getProperty ("currentAutoParamTag").toString(), "gain");

    lane->setShownAutomationParameter (params[0]);
    EXPECT_EQ (lane->getName(), "p >> gain");
    EXPECT_EQ (lane->getSelectableDescription(), "Automation - \"p >> gain\"");

    // Another plugin going away changes nothing.
    t->stopShowingParametersOf (q->itemID);
    lane->stopShowingParametersOf (q->itemID);
    t->stopShowingParametersOf ({});
    EXPECT_EQ (t->getShownAutomationParameter(), params[0]);
    EXPECT_NE (track (*edit, "lane"), nullptr);

    // The shown plugin going away: the audio track shows nothing, the automation track is deleted.
    t->stopShowingParametersOf (p->itemID);
    EXPECT_EQ (t->getShownAutomationParameter(), nullptr);
    EXPECT_FALSE (EditItemID::fromVar (t->state.getProperty ("currentAutoParamPluginID")).isValid());
    EXPECT_EQ (t->state.getProperty ("currentAutoParamTag").toString(), "");

    edit->getUndoManager().beginNewTransaction();
    lane->stopShowingParametersOf (p->itemID);
    EXPECT_EQ (track (*edit, "lane"), nullptr);
    EXPECT_EQ (getAllTracks (*edit).size(), 7) << "two audio tracks and the five global tracks";

    EXPECT_TRUE (edit->getUndoManager().undo());
    auto* restored = dynamic_cast<AutomationTrack*> (track (*edit, "lane"));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getShownAutomationParameter(), params[0]) << "a track put back finds its parameter again";
}

TEST_F (TrackStateTests, CrashTraceScopesNameTheTrackSteps)
{
    auto edit = loadEdit ("<EDIT><FOLDERTRACK><TRACK name='inner'><PLUGIN type='testPlugin'/></TRACK></FOLDERTRACK></EDIT>");
    auto* p = testPlugin (*track (*edit, "inner"));
    ASSERT_NE (p, nullptr);

    for (auto* scope : { "ostrel::engine::Edit::createTrack", "ostrel::engine::Track::initialise", "ostrel::engine::Track::updateTrackList" })
        EXPECT_TRUE (p->tracedScopesAtCreation.contains (scope)) << scope << "\n"
                                                                 << p->tracedScopesAtCreation;
}
