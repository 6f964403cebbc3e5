#include "AudioTrackTestSupport.h"

#include <atomic>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/plugins/internal/ostrel_TextPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VCAPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <thread>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }

    /** Stands in for the freeze point: only its type matters to a folder. */
    class FreezePointStandIn : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "freezePoint";

        explicit FreezePointStandIn (PluginCreationInfo info)
            : Plugin (info)
        {
        }

        ~FreezePointStandIn() override { notifyListenersOfDeletion(); }

        juce::String getName() const override { return "Freeze Point"; }
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return getName(); }
    };

    class FolderTrackTests : public AudioTrackFixture
    {
    protected:
        void SetUp() override
        {
            AudioTrackFixture::SetUp();
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<FreezePointStandIn>>());
        }

        FolderTrack& folder (const juce::String& name) const
        {
            auto* f = dynamic_cast<FolderTrack*> (track (*edit, name));
            EXPECT_NE (f, nullptr) << name;
            return *f;
        }

        static juce::ValueTree pluginState (const juce::String& type)
        {
            return juce::ValueTree ("PLUGIN", { { "type", type } });
        }

        static juce::StringArray pluginTypes (const Track& t)
        {
            juce::StringArray types;

            for (auto* p : t.getAllPlugins())
                types.add (p->getPluginType());

            return types;
        }

        /** "start-end" of each group, in order, in seconds. */
        static juce::String groupRanges (const FolderTrack& f)
        {
            juce::StringArray parts;

            // Seven decimals, so that sums like 3.9999995 + 4 read as written.
            auto text = [] (core::TimePosition t)
            { return juce::String (t.inSeconds(), 7).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };

            for (auto* g : f.getCollectionClips())
                parts.add (text (g->getPosition().getStart()) + "-" + text (g->getPosition().getEnd()));

            return parts.joinIntoString (" ");
        }

        Clip* clip (int rawID) const
        {
            for (auto* t : getTracksOfType<AudioTrack> (*edit, true))
                if (auto* c = t->findClipForID (EditItemID::fromRawID (rawID)))
                    return c;

            ADD_FAILURE() << "no clip " << rawID;
            return nullptr;
        }
    };
} // namespace

//==============================================================================
TEST_F (FolderTrackTests, TheFlavourFollowsThePluginList)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'/></EDIT>");
    auto& f = folder ("f");
    EXPECT_FALSE (f.isSubmixFolder()) << "no plugins";

    ASSERT_NE (f.pluginList.insertPlugin (VCAPlugin::create(), -1), nullptr);
    ASSERT_NE (f.pluginList.insertPlugin (pluginState ("text"), -1), nullptr);
    EXPECT_FALSE (f.isSubmixFolder()) << "VCA and text plugins keep it plain";
    EXPECT_TRUE (uiBehaviour->messages.isEmpty());

    // Refused: a second VCA and a freeze point; nothing changes.
    EXPECT_EQ (f.pluginList.insertPlugin (VCAPlugin::create(), -1), nullptr);
    EXPECT_EQ (f.pluginList.insertPlugin (pluginState ("freezePoint"), -1), nullptr);
    EXPECT_EQ (uiBehaviour->messages, (juce::StringArray { "Can't add this kind of plugin to a folder track", "Can't add this kind of plugin to a folder track" }));
    EXPECT_EQ (pluginTypes (f), (juce::StringArray { "vca", "text" }));

    // Moving the folder's own VCA is not a second one.
    uiBehaviour->messages.clear();
    EXPECT_NE (f.pluginList.insertPlugin (f.getAllPlugins()[0]->state, 5), nullptr);
    EXPECT_EQ (pluginTypes (f), (juce::StringArray { "text", "vca" }));
    EXPECT_TRUE (uiBehaviour->messages.isEmpty());

    // Any other plugin turns it into a submix, with a notice.
    auto reverb = f.pluginList.insertPlugin (pluginState ("testPlugin"), -1);
    ASSERT_NE (reverb, nullptr);
    EXPECT_TRUE (f.isSubmixFolder());
    EXPECT_EQ (uiBehaviour->messages, juce::StringArray { "Converted to submix track" });

    // A submix takes more plugins, and text plugins, without a notice.
    EXPECT_NE (f.pluginList.insertPlugin (pluginState ("testPlugin"), -1), nullptr);
    EXPECT_NE (f.pluginList.insertPlugin (pluginState ("text"), -1), nullptr);
    EXPECT_EQ (uiBehaviour->messages.size(), 1);

    // Removing the other plugins turns it back, silently.
    for (auto* p : f.getAllPlugins())
        if (p->getPluginType() == "testPlugin")
            f.state.removeChild (p->state, nullptr);

    EXPECT_FALSE (f.isSubmixFolder());
    EXPECT_EQ (uiBehaviour->messages.size(), 1);

    // A freeze point is the only plugin a folder can't contain.
    auto freezePoint = edit->getPluginCache().getOrCreatePluginFor (pluginState ("freezePoint"));
    ASSERT_NE (freezePoint, nullptr);
    EXPECT_FALSE (f.canContainPlugin (freezePoint.get()));
    EXPECT_FALSE (f.canContainPlugin (nullptr));
    EXPECT_TRUE (f.canContainPlugin (reverb.get()));
}

TEST_F (FolderTrackTests, TextPluginsAreNamedByTheirTitle)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'><PLUGIN type='text'/><PLUGIN type='text' title='Notes' body='x'/></FOLDERTRACK></EDIT>");
    auto plugins = folder ("f").getAllPlugins();
    ASSERT_EQ (plugins.size(), 2);

    auto* untitled = dynamic_cast<TextPlugin*> (plugins[0].get());
    auto* titled = dynamic_cast<TextPlugin*> (plugins[1].get());
    ASSERT_TRUE (untitled != nullptr && titled != nullptr);

    EXPECT_EQ (untitled->getName(), "Text Plugin");
    EXPECT_EQ (titled->getName(), "Notes");
    EXPECT_EQ (titled->body.get(), "x");
    EXPECT_EQ (titled->getSelectableDescription(), "Text Plugin");

    edit->getUndoManager().beginNewTransaction();
    untitled->title = "Later";
    EXPECT_EQ (untitled->getName(), "Later");
    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (untitled->getName(), "Text Plugin");
}

//==============================================================================
TEST_F (FolderTrackTests, DefaultNamesCountFoldersDepthFirst)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='Drums'><FOLDERTRACK id='2001'/></FOLDERTRACK><TRACK name='a'/>"
                     "<FOLDERTRACK id='2002'/></EDIT>");
    auto* second = dynamic_cast<FolderTrack*> (findTrackForID (*edit, EditItemID::fromRawID (2001)));
    auto* third = dynamic_cast<FolderTrack*> (findTrackForID (*edit, EditItemID::fromRawID (2002)));
    ASSERT_TRUE (second != nullptr && third != nullptr);

    EXPECT_EQ (folder ("Drums").getFolderTrackNumber(), 1);
    EXPECT_EQ (second->getName(), "Folder 2");
    EXPECT_EQ (third->getName(), "Folder 3");
    EXPECT_EQ (third->getSelectableDescription(), "Folder - \"Folder 3\"");

    third->pluginList.insertPlugin (pluginState ("testPlugin"), -1);
    EXPECT_EQ (third->getName(), "Submix 3");
    EXPECT_EQ (third->getSelectableDescription(), "Submix - \"Submix 3\"");

    // Removing a folder before it renumbers it.
    edit->state.removeChild (folder ("Drums").state, nullptr);
    EXPECT_EQ (third->getName(), "Submix 1");
}

TEST_F (FolderTrackTests, NameCleanUpRemovesOnlyDefaultLookingNames)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK id='2001'/></EDIT>");
    auto* f = dynamic_cast<FolderTrack*> (findTrackForID (*edit, EditItemID::fromRawID (2001)));
    ASSERT_NE (f, nullptr);

    const char* removed[] = { "Folder 3", "folder 12", "FOLDER 3", "Submix 7", "Folder    ", "Folder  4 " };
    const char* kept[] = { "Folder", "Folder 3a", "Folder 1 2", "Folder three", "My Folder 3", "Submix" };

    for (auto* name : removed)
    {
        f->state.setProperty ("name", name, nullptr);
        f->sanityCheckName();
        EXPECT_FALSE (f->state.hasProperty ("name")) << name;
        EXPECT_EQ (f->getName(), "Folder 1") << name;
    }

    for (auto* name : kept)
    {
        f->state.setProperty ("name", name, nullptr);
        f->sanityCheckName();
        EXPECT_EQ (f->getName(), name);
    }

    // The removal can be undone.
    f->state.setProperty ("name", "Folder 9", nullptr);
    edit->getUndoManager().beginNewTransaction();
    f->sanityCheckName();
    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (f->getName(), "Folder 9");
}

//==============================================================================
TEST_F (FolderTrackTests, MuteComesFromEnclosingFolders)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='outer' mute='1'><FOLDERTRACK name='inner'/></FOLDERTRACK></EDIT>");
    auto &outer = folder ("outer"), &inner = folder ("inner");

    EXPECT_TRUE (outer.isMuted (false));
    EXPECT_TRUE (inner.isMuted (true));
    EXPECT_FALSE (inner.isMuted (false));

    auto& um = edit->getUndoManager();
    um.clearUndoHistory();
    outer.setMute (false);
    inner.setSolo (true);
    inner.setSoloIsolate (true);
    EXPECT_FALSE (inner.isMuted (true));
    EXPECT_TRUE (inner.state.getProperty ("solo"));
    EXPECT_TRUE (inner.state.getProperty ("soloIsolate"));
    EXPECT_FALSE (um.canUndo()) << "the switches are written without undo";
}

TEST_F (FolderTrackTests, SoloAndSoloIsolateReachFoldersIndirectly)
{
    struct Flag
    {
        const char* name;
        std::function<void (Track&, bool)> set;
        std::function<bool (const Track&, bool)> get;
    };

    const Flag flags[] = {
        { "solo", [] (Track& t, bool b)
          { t.setSolo (b); },
          [] (const Track& t, bool indirect)
          { return t.isSolo (indirect); } },
        { "soloIsolate", [] (Track& t, bool b)
          { t.setSoloIsolate (b); },
          [] (const Track& t, bool indirect)
          { return t.isSoloIsolate (indirect); } },
    };

    for (auto& flag : flags)
    {
        SCOPED_TRACE (flag.name);
        edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='dest'/>"
                         "<FOLDERTRACK name='plain'><FOLDERTRACK name='nested'><TRACK name='deep'/></FOLDERTRACK></FOLDERTRACK>"
                         "<FOLDERTRACK name='submix'><PLUGIN type='testPlugin'/><TRACK name='first'/><TRACK name='second'/></FOLDERTRACK></EDIT>");
        auto &plain = folder ("plain"), &nested = folder ("nested"), &submix = folder ("submix");
        auto* deep = track (*edit, "deep");
        auto* dest = track (*edit, "dest");

        // A soloed track deep inside counts only as indirect.
        flag.set (*deep, true);
        EXPECT_TRUE (flag.get (plain, true));
        EXPECT_FALSE (flag.get (plain, false));
        EXPECT_TRUE (flag.get (nested, true));
        flag.set (*deep, false);
        EXPECT_FALSE (flag.get (plain, true));

        // An enclosing folder's own flag reaches the folders inside it.
        flag.set (plain, true);
        EXPECT_TRUE (flag.get (nested, true));
        EXPECT_FALSE (flag.get (nested, false));
        flag.set (plain, false);

        // A submix whose first track feeds another track answers with that track's state.
        setOutputText (*dynamic_cast<AudioTrack*> (track (*edit, "first")), "track 1");
        ASSERT_EQ (submix.getOutput()->getDestinationTrack(), dest);
        flag.set (*track (*edit, "second"), true);
        EXPECT_FALSE (flag.get (submix, true)) << "the destination decides, not the tracks inside";
        flag.set (*dest, true);
        EXPECT_TRUE (flag.get (submix, true));
    }
}

//==============================================================================
TEST_F (FolderTrackTests, OutputsInputsAndNumbers)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/>"
                     "<FOLDERTRACK name='plain'><TRACK name='p1'/></FOLDERTRACK>"
                     "<FOLDERTRACK name='empty'><PLUGIN type='testPlugin'/></FOLDERTRACK>"
                     "<FOLDERTRACK name='sub'><PLUGIN type='testPlugin'/>"
                     "<FOLDERTRACK name='innerPlain'><TRACK name='s1'/></FOLDERTRACK>"
                     "<FOLDERTRACK name='innerSub'><PLUGIN type='testPlugin'/><TRACK name='s2'/></FOLDERTRACK>"
                     "<TRACK name='s3'/><AUTOMATIONTRACK name='auto'/></FOLDERTRACK></EDIT>");
    auto& sub = folder ("sub");

    EXPECT_EQ (folder ("plain").getOutput(), nullptr);
    EXPECT_EQ (folder ("empty").getOutput(), nullptr) << "a submix without audio tracks has no output";
    ASSERT_NE (sub.getOutput(), nullptr);
    EXPECT_EQ (&sub.getOutput()->owner, track (*edit, "s1")) << "the first audio track depth-first";

    EXPECT_EQ (sub.getInputTracks(), (juce::Array<Track*> { track (*edit, "innerSub"), track (*edit, "s3") }));
    EXPECT_EQ (folder ("plain").getInputTracks(), juce::Array<Track*> { track (*edit, "p1") });

    EXPECT_EQ (folder ("plain").getFolderTrackNumber(), 1);
    EXPECT_EQ (folder ("innerSub").getFolderTrackNumber(), 5);
}

TEST_F (FolderTrackTests, ThePluginCacheFollowsThePluginList)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'><PLUGIN type='text'/><PLUGIN type='vca'/><PLUGIN type='volume'/>"
                     "<PLUGIN type='volume'/></FOLDERTRACK></EDIT>");
    auto& f = folder ("f");
    const auto plugins = f.getAllPlugins();

    EXPECT_EQ (f.getVCAPlugin().get(), plugins[1].get()) << "filled at once by initialise";
    EXPECT_EQ (f.getVolumePlugin().get(), plugins[2].get()) << "the first one";

    // Changes reach the cache later, on the message thread.
    f.state.removeChild (plugins[1]->state, nullptr);
    f.state.removeChild (plugins[2]->state, nullptr);
    EXPECT_EQ (f.getVCAPlugin().get(), plugins[1].get());
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                           { return f.getVCAPlugin() == nullptr; }, 2000));
    EXPECT_EQ (f.getVolumePlugin().get(), plugins[3].get());

    // Reordering plugins refreshes it too.
    f.pluginList.insertPlugin (VCAPlugin::create(), -1);
    f.pluginList.insertPlugin (pluginState ("volume"), 0);
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                           { return f.getVCAPlugin() != nullptr && f.getVolumePlugin().get() != plugins[3].get(); }, 2000));
    f.state.moveChild (f.state.indexOf (plugins[3]->state), 0, nullptr);
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                           { return f.getVolumePlugin().get() == plugins[3].get(); }, 2000));
}

TEST_F (FolderTrackTests, OtherThreadsReadTheCachedPluginsWhileTheyChange)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'/></EDIT>");
    auto& f = folder ("f");
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 }, seen { 0 };

    std::thread reader ([&]
                        {
                            while (! stop.load())
                            {
                                if (auto vca = f.getVCAPlugin())
                                    seen += vca->getName().isNotEmpty() ? 1 : 0;

                                ++reads;
                            } });

    // The changes start once the reader runs, however busy the machine is.
    while (reads.load() == 0)
        std::this_thread::yield();

    // The removed plugins stay alive here until the reader stops, so that none is destroyed
    // on the reader's thread when it happens to hold the last reference.
    juce::Array<Plugin::Ptr> removed;

    for (int i = 0; i < 50; ++i)
    {
        auto vca = f.pluginList.insertPlugin (VCAPlugin::create(), -1);
        f.refreshCachedPlugins();
        f.state.removeChild (vca->state, nullptr);
        removed.add (vca);
        f.refreshCachedPlugins();
    }

    stop = true;
    reader.join();
    removed.clear();
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (f.getVCAPlugin(), nullptr);
}

//==============================================================================
TEST_F (FolderTrackTests, GroupsAreRunsOfOverlappingClips)
{
    struct Case
    {
        const char* name;
        const char* tracks; // the tracks inside the folder
        const char* groups;
    };

    const Case cases[] = {
        { "touching clips", "<TRACK><MIDICLIP start='0' length='4'/><MIDICLIP start='4' length='4'/></TRACK>", "0-4 4-8" },
        { "overlapping across tracks", "<TRACK><MIDICLIP start='0' length='4'/></TRACK><TRACK><MIDICLIP start='3.9' length='4.1'/></TRACK>", "0-8" },
        { "a long clip covers later ones", "<TRACK><MIDICLIP start='5' length='1'/><MIDICLIP start='0' length='10'/><MIDICLIP start='2' length='1'/></TRACK>", "0-10" },
        { "overlap within the tolerance", "<TRACK><MIDICLIP start='0' length='4'/><MIDICLIP start='3.9999995' length='4'/></TRACK>", "0-4 3.9999995-7.9999995" },
        { "too short", "<TRACK><MIDICLIP start='1' length='0.0000005'/></TRACK>", "" },
        { "nested folders", "<FOLDERTRACK><TRACK><MIDICLIP start='2' length='2'/></TRACK></FOLDERTRACK><TRACK><MIDICLIP start='3' length='2'/></TRACK>", "2-5" },
        { "a clip-track group spans its members",
          "<TRACK><MIDICLIP start='0' length='1' groupID='900'/><MIDICLIP start='5' length='1' groupID='900'/></TRACK>"
          "<TRACK><MIDICLIP start='3' length='1'/><MIDICLIP start='7' length='1'/></TRACK>",
          "0-6 7-8" },
    };

    SelectionManager selection (*engine);

    for (auto& c : cases)
    {
        edit = loadEdit (juce::String ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'>") + c.tracks + "</FOLDERTRACK></EDIT>");
        auto& f = folder ("f");
        f.generateCollectionClips (selection);
        EXPECT_EQ (groupRanges (f), c.groups) << c.name;
    }
}

TEST_F (FolderTrackTests, GroupsHoldTheirClipsAndAreFoundByTime)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'><TRACK><MIDICLIP id='5001' start='1' length='1'/>"
                     "<MIDICLIP id='5002' start='5' length='1'/></TRACK><TRACK><MIDICLIP id='5003' start='5.5' length='0.5'/></TRACK>"
                     "</FOLDERTRACK></EDIT>");
    auto& f = folder ("f");
    SelectionManager selection (*engine);
    f.generateCollectionClips (selection);
    ASSERT_EQ (groupRanges (f), "1-2 5-6");

    auto* second = f.getCollectionClips()[1].get();
    EXPECT_TRUE (second->containsClip (clip (5002)) && second->containsClip (clip (5003)));
    EXPECT_EQ (second->getTrack(), &f);
    EXPECT_EQ (second->getPosition().offset, core::TimeDuration());

    const std::pair<double, int> lookups[] = { { 0.5, 0 }, { 1.0, 0 }, { 1.5, 0 }, { 2.0, 1 }, { 3.0, 1 }, { 5.5, 1 }, { 6.0, 2 }, { 7.0, 2 } };

    for (auto [time, index] : lookups)
        EXPECT_EQ (f.getIndexOfNextTrackItemAt (secs (time)), index) << time;

    EXPECT_EQ (f.getNumTrackItems(), 2);
    EXPECT_EQ (f.getNextTrackItemAt (secs (3.0)), second);
    EXPECT_EQ (f.getNextTrackItemAt (secs (7.0)), nullptr);
    EXPECT_EQ (f.getTrackItem (-1), nullptr);
    EXPECT_EQ (f.getTrackItem (2), nullptr);
    EXPECT_EQ (f.indexOfTrackItem (second), 1);
    EXPECT_EQ (f.indexOfTrackItem (clip (5001)), -1);
    EXPECT_EQ (f.indexOfTrackItem (nullptr), -1);
}

TEST_F (FolderTrackTests, CleanCallsOnlyRefreshTheRanges)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='outer'><FOLDERTRACK name='f'><TRACK><MIDICLIP id='5001' start='0' length='2'/>"
                     "<MIDICLIP id='5002' start='1' length='2'/><MIDICLIP id='5003' start='6' length='1'/></TRACK></FOLDERTRACK></FOLDERTRACK></EDIT>");
    auto &outer = folder ("outer"), &f = folder ("f");
    SelectionManager selection (*engine);
    f.generateCollectionClips (selection);
    outer.generateCollectionClips (selection);
    ASSERT_EQ (groupRanges (f), "0-3 6-7");
    EXPECT_FALSE (f.collectionClipsDirty);
    EXPECT_FALSE (outer.collectionClipsDirty);

    // Moving a clip marks the folders above its track.
    clip (5002)->setStart (secs (10.0), false, true);
    EXPECT_TRUE (f.collectionClipsDirty);
    EXPECT_TRUE (outer.collectionClipsDirty);

    // Without the mark, the groups keep their clips and only follow them.
    f.collectionClipsDirty = false;
    const auto groups = f.getCollectionClips();
    f.generateCollectionClips (selection);
    EXPECT_EQ (f.getCollectionClips(), groups);
    EXPECT_EQ (groupRanges (f), "0-12 6-7");

    f.markAncestorsForUpdate();
    EXPECT_TRUE (outer.collectionClipsDirty);
    f.generateCollectionClips (selection);
    EXPECT_EQ (groupRanges (f), "0-2 6-7 10-12");
}

TEST_F (FolderTrackTests, DraggedGroupsSurviveARebuild)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'><TRACK name='a'><MIDICLIP id='5001' start='0' length='2'/>"
                     "<MIDICLIP id='5002' start='1' length='2'/></TRACK><TRACK name='b'><MIDICLIP id='5003' start='6' length='1'/></TRACK>"
                     "</FOLDERTRACK></EDIT>");
    auto& f = folder ("f");
    SelectionManager selection (*engine);
    f.generateCollectionClips (selection);
    ASSERT_EQ (groupRanges (f), "0-3 6-7");

    CollectionClip::Ptr dragged = f.getCollectionClips()[0];
    dragged->dragging = true;

    // A clip over the dragged group makes a group of its own; a member that left its track
    // stays a member but no longer counts for the range.
    track (*edit, "b")->state.appendChild (juce::ValueTree ("MIDICLIP", { { "id", 5004 }, { "start", 0.5 }, { "length", 1.0 } }), nullptr);
    Clip::Ptr leaving = clip (5002);
    leaving->state.getParent().removeChild (leaving->state, nullptr);
    ASSERT_TRUE (f.collectionClipsDirty);

    f.generateCollectionClips (selection);
    ASSERT_EQ (f.getCollectionClips().size(), 3);
    EXPECT_EQ (f.getCollectionClips()[0], dragged) << "kept groups come first";
    EXPECT_EQ (dragged->getNumClips(), 2);
    EXPECT_TRUE (dragged->containsClip (leaving.get()));
    EXPECT_EQ (groupRanges (f), "0-2 0.5-1.5 6-7");

    // Once the drag ends, a rebuild regroups everything.
    dragged->dragging = false;
    f.markAncestorsForUpdate();
    f.generateCollectionClips (selection);
    EXPECT_EQ (groupRanges (f), "0-2 6-7");
    EXPECT_EQ (f.getCollectionClips()[0]->getNumClips(), 2);
}

TEST_F (FolderTrackTests, ARebuildSelectsTheGroupsOfSelectedClips)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'><TRACK><MIDICLIP id='5001' start='0' length='2'/>"
                     "<MIDICLIP id='5002' start='4' length='2'/><MIDICLIP id='5003' start='8' length='2'/></TRACK></FOLDERTRACK></EDIT>");
    auto& f = folder ("f");
    SelectionManager selection (*engine);
    f.generateCollectionClips (selection);
    ASSERT_EQ (groupRanges (f), "0-2 4-6 8-10");

    CollectionClip::Ptr oldSelected = f.getCollectionClips()[1];
    selection.select (oldSelected.get());
    selection.select (clip (5001), true);

    // The selected group's clip now overlaps the first one: both land in one new group.
    clip (5002)->setStart (secs (1.0), false, true);
    f.generateCollectionClips (selection);
    ASSERT_EQ (groupRanges (f), "0-3 8-10");

    EXPECT_FALSE (selection.isSelected (oldSelected.get()));
    EXPECT_TRUE (selection.isSelected (f.getCollectionClips()[0].get()));
    EXPECT_FALSE (selection.isSelected (f.getCollectionClips()[1].get())) << "made from unselected clips";
    EXPECT_TRUE (selection.isSelected (clip (5001))) << "the rest of the selection stays";
}
