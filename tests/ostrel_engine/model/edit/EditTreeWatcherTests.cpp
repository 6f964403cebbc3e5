#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;

namespace
{
    struct WatcherBehaviour : public TestEngineBehaviour
    {
        bool leaveDisabledPluginsOutOfGraph() override { return leaveDisabledOut; }
        bool leaveDisabledOut = false;
    };

    /** Elements of every kind the watcher knows, kept apart from the tracks so that nothing but
        the watcher looks at them. */
    const char* const watchedEdit = "<EDIT>"
                                    "<ELEMENTS name='elements'>"
                                    "<AUDIOCLIP name='audio' start='0' length='1'/>"
                                    "<AUDIOCLIP name='disabledAudio' start='0' length='1' disabled='1'/>"
                                    "<MIDICLIP name='midi' start='0' length='1'/>"
                                    "<MARKERCLIP name='marker'/><ARRANGERCLIP name='arranger'/>"
                                    "<NOTE name='note'/><PITCHBEND name='bend'/><COMPSECTION name='comp'/>"
                                    "<WARPMARKER name='warp'/><QUANTISATION name='quant'/><CHANNEL name='channel'/>"
                                    "<PATTERN name='pattern'/><SEQUENCE name='sequence'/><GROOVE name='groove'/><TAKES name='takes'/>"
                                    "<SIDECHAINCONNECTION name='sidechain'/><TEMPO name='tempo'/><TIMESIG name='timesig'/>"
                                    "<PLUGIN type='effect' name='effect'/><PLUGIN type='rack' name='rack'/>"
                                    "<PLUGIN type='auxsend' name='aux'/><LOOPINFO name='loopinfo'/>"
                                    "<FOLLOWACTIONS name='followactions'><ACTION name='action'/></FOLLOWACTIONS>"
                                    "<ACTION name='looseAction'/>"
                                    "</ELEMENTS>"
                                    "<TRACK name='track'/><TEMPOTRACK/>"
                                    "</EDIT>";

    class EditTreeWatcherTests : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            auto b = std::make_unique<WatcherBehaviour>();
            behaviour = b.get();
            engine = makeEngine (std::move (b));
        }

        void TearDown() override
        {
            engine.reset();
            EngineFixture::TearDown();
        }

        std::unique_ptr<Edit> loadEdit (const juce::String& xml, Edit::EditRole role = Edit::forEditing)
        {
            auto state = juce::ValueTree::fromXml (xml);
            EXPECT_TRUE (state.isValid()) << xml;
            auto edit = std::make_unique<Edit> (Edit::Options { *engine, state, {}, role });
            runMessageLoopFor (50);
            return edit;
        }

        static juce::ValueTree find (const juce::ValueTree& root, const juce::String& name)
        {
            if (root.getProperty ("name").toString() == name)
                return root;

            for (const auto& child : root)
                if (auto found = find (child, name); found.isValid())
                    return found;

            return {};
        }

        static juce::StringArray namesOf (const juce::Array<juce::ValueTree>& clips)
        {
            juce::StringArray names;

            for (auto& c : clips)
                names.add (c.getProperty ("name").toString());

            return names;
        }

        std::unique_ptr<Engine> engine;
        WatcherBehaviour* behaviour = nullptr;
    };

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool rebuild, lengthReset, marksChanged = false;
        std::function<bool()> check = nullptr;
    };
} // namespace

TEST_F (EditTreeWatcherTests, ChangesRequestWhatTheirKindOfElementNeeds)
{
    auto edit = loadEdit (watchedEdit);
    auto& root = edit->state;
    int counter = 0;

    auto setProp = [&] (const char* element, const char* property)
    {
        return [&, element, property]
        {
            find (root, element).setProperty (property, ++counter, nullptr);
        };
    };

    juce::ValueTree added;

    auto addChild = [&] (const char* parent, const char* type, const char* id = nullptr)
    {
        return [&, parent, type, id]
        {
            added = juce::ValueTree (type);

            if (id != nullptr)
                added.setProperty ("id", id, nullptr);

            auto p = juce::String (parent) == "EDIT" ? root : (juce::String (parent) == "TEMPOSEQUENCE" ? root.getChildWithName ("TEMPOSEQUENCE") : find (root, parent));
            p.appendChild (added, nullptr);
        };
    };

    auto addedHasNewID = [&]
    {
        const auto id = EditItemID::fromID (added);
        return id.isValid() && id.getRawID() != 77;
    };

    const Case cases[] = {
        // Properties
        { "track process", setProp ("track", "process"), true, false },
        { "track compGroup", setProp ("track", "compGroup"), true, false },
        { "track mute", setProp ("track", "mute"), false, false, true },
        { "track soloIsolate", setProp ("track", "soloIsolate"), false, false, true },
        { "track frozen", setProp ("track", "frozen"), false, false },
        { "track colour", setProp ("track", "colour"), false, false },
        { "audio clip start", setProp ("audio", "start"), true, true },
        { "audio clip offset", setProp ("audio", "offset"), true, true },
        { "disabled audio clip start", setProp ("disabledAudio", "start"), false, true },
        { "marker clip start", setProp ("marker", "start"), false, true },
        { "arranger clip length", setProp ("arranger", "length"), false, true },
        { "midi clip speed", setProp ("midi", "speed"), true, false },
        { "audio clip followActionDurationType", setProp ("audio", "followActionDurationType"), true, false },
        { "audio clip colour", setProp ("audio", "colour"), false, false },
        { "note c", setProp ("note", "c"), false, false },
        { "note v", setProp ("note", "v"), true, false },
        { "pitch bend b", setProp ("bend", "b"), true, false },
        { "pitch bend x", setProp ("bend", "x"), false, false },
        { "comp section anything", setProp ("comp", "x"), true, false },
        { "warp marker warpTime", setProp ("warp", "warpTime"), true, false },
        { "quantisation amount", setProp ("quant", "amount"), true, false },
        { "channel velocities", setProp ("channel", "velocities"), true, false },
        { "channel x", setProp ("channel", "x"), false, false },
        { "pattern numNotes", setProp ("pattern", "numNotes"), true, false },
        { "sequence channelNumber", setProp ("sequence", "channelNumber"), true, false },
        { "groove current", setProp ("groove", "current"), true, false },
        { "takes currentTake", setProp ("takes", "currentTake"), true, false },
        { "side-chain connection anything", setProp ("sidechain", "x"), true, false },
        { "tempo anything", setProp ("tempo", "bpm"), true, true },
        { "time signature anything", setProp ("timesig", "numerator"), true, true },
        { "effect enabled (kept in the graph)", setProp ("effect", "enabled"), false, false },
        { "effect outputDevice", setProp ("effect", "outputDevice"), true, false },
        { "effect busNum", setProp ("effect", "busNum"), true, false },
        { "rack enabled", setProp ("rack", "enabled"), true, false },
        { "rack leftFrom", setProp ("rack", "leftFrom"), true, false },
        { "rack outputDevice", setProp ("rack", "outputDevice"), false, false },
        { "aux send busNum", setProp ("aux", "busNum"), true, false },
        { "aux send outputDevice", setProp ("aux", "outputDevice"), false, false },
        { "master fadeOutType", [&]
          { root.getChildWithName ("MASTERVOLUME").setProperty ("fadeOutType", ++counter, nullptr); },
          true,
          false },
        { "loop info rootNote", setProp ("loopinfo", "rootNote"), true, false },
        { "follow action weight", setProp ("action", "weight"), true, false },
        { "action outside follow actions", setProp ("looseAction", "weight"), false, false },

        // Children
        { "note added", addChild ("sequence", "NOTE"), true, false },
        { "child of a note added", addChild ("note", "X"), true, false },
        { "plain child added", addChild ("elements", "X"), false, false },
        { "LFO added", addChild ("elements", "LFO"), true, false },
        { "channels added", addChild ("elements", "CHANNELS"), true, false },
        { "plugin without id added", addChild ("elements", "PLUGIN"), true, false, false, addedHasNewID },
        { "plugin with id added", addChild ("elements", "PLUGIN", "77"), true, false, false, [&]
          { return EditItemID::fromID (added).getRawID() == 77; } },
        { "audio clip added", addChild ("elements", "AUDIOCLIP"), true, true, false, addedHasNewID },
        { "marker clip added", addChild ("elements", "MARKERCLIP"), false, true, false, addedHasNewID },
        { "child of the tempo sequence added", addChild ("TEMPOSEQUENCE", "X"), true, true },
        { "follow action added", addChild ("followactions", "ACTION"), true, false },
        { "action added elsewhere", addChild ("elements", "ACTION"), false, false },
        { "track added", addChild ("EDIT", "TRACK"), true, true, false, addedHasNewID },
        { "track removed", [&]
          { root.removeChild (find (root, "track"), nullptr); },
          true,
          true },
        { "audio clip removed", [&]
          { find (root, "elements").removeChild (find (root, "audio"), nullptr); },
          true,
          true },
    };

    const auto someLength = ostrel::core::TimeDuration::fromSeconds (5.0);

    for (auto& c : cases)
    {
        runMessageLoopFor (5);
        edit->restartPlaybackPending = false;
        edit->cachedLength = someLength;
        edit->resetChangedStatus();

        c.change();

        EXPECT_EQ (edit->restartPlaybackPending.load(), c.rebuild) << c.what;
        EXPECT_EQ (! edit->cachedLength.has_value(), c.lengthReset) << c.what;
        EXPECT_EQ (edit->hasChangedSinceSaved(), c.marksChanged) << c.what;

        if (c.check)
        {
            EXPECT_TRUE (c.check()) << c.what;
        }
    }

    // When the host leaves disabled plugins out of the graph, switching any plugin rebuilds it.
    behaviour->leaveDisabledOut = true;
    edit->restartPlaybackPending = false;
    find (root, "effect").setProperty ("enabled", false, nullptr);
    EXPECT_TRUE (edit->restartPlaybackPending.load());
}

TEST_F (EditTreeWatcherTests, ABurstOfChangesCostsOneRebuild)
{
    for (auto role : { Edit::forEditing, Edit::noPlayback })
    {
        auto edit = loadEdit (watchedEdit, role);
        auto& transport = edit->getTransport();
        auto clip = find (edit->state, "audio");
        const auto before = transport.numEditChangeNotices.load();

        for (int i = 0; i < 100; ++i)
            clip.setProperty ("start", i * 0.1, &edit->getUndoManager());

        runMessageLoopFor (50);
        EXPECT_EQ (transport.numEditChangeNotices.load(), before + (role == Edit::forEditing ? 1 : 0)) << role;
    }
}

TEST_F (EditTreeWatcherTests, PlayInStopMakesOrFreesThePlaybackContextWhileStopped)
{
    auto edit = loadEdit ("<EDIT/>");
    auto& transport = edit->getTransport();
    const auto before = transport.numContextRequests.load();

    edit->playInStopEnabled = false;
    edit->playInStopEnabled = true;
    EXPECT_EQ (transport.numContextRequests.load(), before + 1);

    transport.transportState->playing = true;
    edit->playInStopEnabled = false;
    edit->playInStopEnabled = true;
    EXPECT_EQ (transport.numContextRequests.load(), before + 1) << "a playing transport keeps its context";

    auto silent = loadEdit ("<EDIT/>", Edit::noPlayback);
    silent->playInStopEnabled = false;
    silent->playInStopEnabled = true;
    EXPECT_EQ (silent->getTransport().numContextRequests.load(), 0) << "an edit that never plays gets no context";
}

TEST_F (EditTreeWatcherTests, LinkGroupsFollowTheClipsOfTheClipTracks)
{
    auto edit = loadEdit ("<EDIT>"
                          "<TRACK name='t1'>"
                          "<AUDIOCLIP name='a1' linkID='a' start='0' length='1'/><MIDICLIP name='b1' linkID='b' start='1' length='1'/>"
                          "<AUDIOCLIP name='none' start='2' length='1'/><AUDIOCLIP name='a2' linkID='a' start='3' length='1'/>"
                          "</TRACK>"
                          "<FOLDERTRACK name='folder'><TRACK name='t2'><AUDIOCLIP name='a3' linkID='a' start='0' length='1'/></TRACK></FOLDERTRACK>"
                          "<ELEMENTS><AUDIOCLIP name='notOnATrack' linkID='a'/></ELEMENTS>"
                          "<TEMPOTRACK/>"
                          "</EDIT>");

    EXPECT_EQ (namesOf (edit->getClipsInLinkGroup ("a")), juce::StringArray ({ "a1", "a2", "a3" }));
    EXPECT_EQ (namesOf (edit->getClipsInLinkGroup ("b")), juce::StringArray ({ "b1" }));
    EXPECT_TRUE (edit->getClipsInLinkGroup ("unknown").isEmpty());
    EXPECT_TRUE (edit->getClipsInLinkGroup ("").isEmpty());

    find (edit->state, "b1").setProperty ("linkID", "a", nullptr);
    EXPECT_EQ (namesOf (edit->getClipsInLinkGroup ("a")), juce::StringArray ({ "a1", "b1", "a2", "a3" }));
    EXPECT_TRUE (edit->getClipsInLinkGroup ("b").isEmpty());

    juce::ValueTree added ("AUDIOCLIP");
    added.setProperty ("name", "a4", nullptr).setProperty ("linkID", "a", nullptr).setProperty ("start", 5.0, nullptr).setProperty ("length", 1.0, nullptr);
    find (edit->state, "t2").appendChild (added, &edit->getUndoManager());
    EXPECT_EQ (namesOf (edit->getClipsInLinkGroup ("a")), juce::StringArray ({ "a1", "b1", "a2", "a3", "a4" }));

    find (edit->state, "t1").removeChild (find (edit->state, "a1"), &edit->getUndoManager());
    EXPECT_EQ (namesOf (edit->getClipsInLinkGroup ("a")), juce::StringArray ({ "b1", "a2", "a3", "a4" }));
}
