#include "../tracks/AudioTrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_ModifierList.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/tracks/ostrel_MasterTrack.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class EditGatheringTests : public AudioTrackFixture
    {
    protected:
        Clip* clip (std::uint64_t id) const { return findClipForID (*edit, EditItemID::fromRawID (id)); }

        static juce::StringArray namesOf (const juce::Array<EditItem*>& items)
        {
            juce::StringArray names;

            for (auto* i : items)
                names.add (i->getName());

            return names;
        }

        template <typename ArrayType>
        static juce::Array<EditItem*> asItems (const ArrayType& array)
        {
            juce::Array<EditItem*> items;

            for (auto* o : array)
                items.add (o);

            return items;
        }
    };
} // namespace

//==============================================================================
TEST_F (EditGatheringTests, ClipsOfASelectionComeOnceInTheOrderTheyFirstAppear)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'><MIDICLIP id='5001' start='0' length='2' groupID='900'/>"
                     "<MIDICLIP id='5002' start='4' length='2' groupID='900'/><MIDICLIP id='5003' start='10' length='1'/></TRACK></EDIT>");
    auto* group = dynamic_cast<ClipTrack*> (track (*edit, "a"))->getCollectionClip (0);
    ASSERT_NE (group, nullptr);
    auto *c1 = clip (5001), *c2 = clip (5002), *c3 = clip (5003);

    const auto result = getClipsFromSelection ({ c3, c2, group, track (*edit, "a") });
    EXPECT_EQ (result, (SelectableList { c3, c2, c1 })) << "the selected member once, at its first place";

    EXPECT_EQ (getClipsFromSelection ({ group, c2 }), (SelectableList { c1, c2 }));

    EXPECT_EQ (getTimeRangeOfClips ({}), ostrel::core::TimeRange());
    EXPECT_EQ (getTimeRangeOfClips ({ c3, c2, track (*edit, "a") }),
               ostrel::core::TimeRange::between (ostrel::core::TimePosition::fromSeconds (4.0), ostrel::core::TimePosition::fromSeconds (11.0)));
}

TEST_F (EditGatheringTests, LargeSelectionsGiveTheSameListAsSmallOnes)
{
    juce::String xml = "<EDIT><TEMPOTRACK/><TRACK name='a'>";

    for (int i = 0; i < 501; ++i)
        xml << "<MIDICLIP id='" << (6000 + i) << "' start='" << i << "' length='1'/>";

    edit = loadEdit (xml + "</TRACK></EDIT>");

    // 500 clips, then the same 500 and one more: 1001 items.
    SelectableList first, second, both;

    for (int i = 0; i < 501; ++i)
    {
        if (i < 500)
            first.add (clip (6000 + (std::uint64_t) i));

        second.add (clip (6000 + (std::uint64_t) i));
    }

    for (auto* s : first)
        both.add (s);

    for (auto* s : second)
        both.add (s);

    ASSERT_EQ (both.size(), 1001);
    const auto result = getClipsFromSelection (both);
    EXPECT_EQ (result, getClipsFromSelection (second));
    EXPECT_EQ (result, second);

    // Just at the limit of the small path, the same again.
    SelectableList thousand;

    for (int i = 0; i < 1000; ++i)
        thousand.add (clip (6000 + (std::uint64_t) (i % 500)));

    EXPECT_EQ (getClipsFromSelection (thousand), first);
}

//==============================================================================
TEST_F (EditGatheringTests, ItemsAreFoundByIdentifierAcrossTracksAndSlots)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK id='7100' name='f'><TRACK id='7101' name='a'><MIDICLIP id='7102' start='0' length='1'/></TRACK></FOLDERTRACK>"
                     "<TRACK id='7103' name='b'><MIDICLIP id='7104' start='3' length='1'/>"
                     "<CLIPSLOTS><CLIPSLOT id='7105'/><CLIPSLOT id='7106'><MIDICLIP id='7107' start='0' length='1'/></CLIPSLOT></CLIPSLOTS></TRACK></EDIT>");
    auto* b = dynamic_cast<AudioTrack*> (track (*edit, "b"));
    const auto id = [] (std::uint64_t raw)
    { return EditItemID::fromRawID (raw); };

    ASSERT_NE (clip (7102), nullptr) << "a clip on a track inside a folder";
    EXPECT_EQ (clip (7102)->getTrack(), track (*edit, "a"));
    ASSERT_NE (clip (7107), nullptr) << "a clip in a slot";
    EXPECT_EQ (clip (9999), nullptr);

    auto* slot = findClipSlotForID (*edit, id (7106));
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (getClipSlotIndex (*slot), 1);
    EXPECT_EQ (findClipSlotForID (*edit, id (7102)), nullptr);

    EXPECT_EQ (findClipOwnerForID (*edit, id (7103)), static_cast<ClipOwner*> (b));
    EXPECT_EQ (findClipOwnerForID (*edit, id (7106)), static_cast<ClipOwner*> (slot));
    EXPECT_EQ (findClipOwnerForID (*edit, id (7100)), nullptr) << "a folder owns no clips, and no slot or clip has its id";
    EXPECT_EQ (findClipOwnerForID (*edit, id (7102)), nullptr) << "a MIDI clip owns no clips";

    EXPECT_TRUE (containsClip (*edit, clip (7102)));
    EXPECT_TRUE (containsClip (*edit, clip (7107)));
    EXPECT_FALSE (containsClip (*edit, nullptr));

    auto other = loadEdit ("<EDIT><TEMPOTRACK/><TRACK><MIDICLIP id='7102' start='0' length='1'/></TRACK></EDIT>");
    EXPECT_FALSE (containsClip (*edit, findClipForID (*other, id (7102))));

    // Every item is visited: the timeline's, then the slots' clips; false stops the walk.
    juce::Array<EditItemID> visited;
    visitAllTrackItems (*edit, [&] (TrackItem& item)
                        {
                            visited.add (item.itemID);
                            return true; });
    // The tempo track comes first: its time signature and key change have no identifiers.
    EXPECT_EQ (visited, (juce::Array<EditItemID> { {}, {}, id (7102), id (7104), id (7107) }));

    visited.clear();
    visitAllTrackItems (*edit, [&] (TrackItem& item)
                        {
                            visited.add (item.itemID);
                            return false; });
    EXPECT_EQ (visited.size(), 1);
}

//==============================================================================
TEST_F (EditGatheringTests, RackPluginsComeAfterTheMasterListAndBeforeTheMasterVolume)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><MASTERPLUGINS><PLUGIN type='testPlugin' name='pm'/></MASTERPLUGINS>"
                     "<TRACK name='a'><PLUGIN type='testPlugin' name='p1'/></TRACK>"
                     "<RACKS><RACK id='7001'><PLUGININSTANCE><PLUGIN type='testPlugin' name='r1'/></PLUGININSTANCE>"
                     "<PLUGININSTANCE/><PLUGININSTANCE><PLUGIN type='testPlugin' name='r2'/></PLUGININSTANCE></RACK>"
                     "<RACK id='7002'><PLUGININSTANCE><PLUGIN type='testPlugin' name='r3'/></PLUGININSTANCE></RACK></RACKS></EDIT>");

    auto* masterVolume = edit->getMasterVolumePlugin();
    EXPECT_EQ (namesOf (asItems (getAllPlugins (*edit, true))), (juce::StringArray { "pm", "p1", "r1", "r2", "r3", masterVolume->getName() }));

    // A rack added later brings its plugins in too.
    auto racks = edit->state.getChildWithName ("RACKS");
    racks.appendChild (juce::ValueTree ("RACK", { { "id", 7003 } },
                                        { juce::ValueTree ("PLUGININSTANCE", {}, { juce::ValueTree ("PLUGIN", { { "type", "testPlugin" }, { "name", "r4" } }) }) }),
                       nullptr);
    EXPECT_EQ (namesOf (asItems (getAllPlugins (*edit, false))), (juce::StringArray { "pm", "p1", "r1", "r2", "r3", "r4" }));
    EXPECT_NE (findPluginForID (*edit, getAllPlugins (*edit, false)[5]->itemID), nullptr);
}

TEST_F (EditGatheringTests, PluginsModifiersAndAutomatableItemsAreGatheredInTrackOrder)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><MASTERPLUGINS><PLUGIN type='testPlugin' name='pm'/></MASTERPLUGINS>"
                     "<MASTERTRACK><MODIFIERS><LFO id='8000'/></MODIFIERS></MASTERTRACK>"
                     "<TRACK name='a'><PLUGIN type='testPlugin' name='p1'/><MODIFIERS><LFO id='8001'/></MODIFIERS></TRACK>"
                     "<FOLDERTRACK name='f'><PLUGIN type='testPlugin' name='p2'/><MODIFIERS><LFO id='8002'/></MODIFIERS>"
                     "<TRACK name='b'><PLUGIN type='testPlugin' name='p3'/><MODIFIERS><LFO id='8003'/></MODIFIERS></TRACK></FOLDERTRACK></EDIT>");

    auto* masterVolume = edit->getMasterVolumePlugin();
    const auto plugins = getAllPlugins (*edit, true);
    EXPECT_EQ (namesOf (asItems (plugins)), (juce::StringArray { "pm", "p1", "p2", "p3", masterVolume->getName() }))
        << "the master track comes first among the tracks; the master list adds nothing it already has";
    EXPECT_EQ (plugins.getLast().get(), masterVolume);
    EXPECT_EQ (getAllPlugins (*edit, false).size(), 4);

    EXPECT_EQ (findPluginForID (*edit, masterVolume->itemID).get(), masterVolume);
    EXPECT_EQ (findPluginForID (*edit, plugins[3]->itemID), plugins[3]);
    EXPECT_EQ (findPluginForID (*edit, EditItemID::fromRawID (99999)), nullptr);
    EXPECT_EQ (getTrackContainingPlugin (*edit, plugins[3].get()), track (*edit, "b"));

    const auto modifiers = getAllModifiers (*edit);
    ASSERT_EQ (modifiers.size(), 4);
    juce::Array<std::uint64_t> modifierIDs;

    for (auto* m : modifiers)
        modifierIDs.add (m->itemID.getRawID());

    EXPECT_EQ (modifierIDs, (juce::Array<std::uint64_t> { 8000, 8001, 8002, 8003 }));
    EXPECT_EQ (getTrackContainingModifier (*edit, modifiers[3]), track (*edit, "b"));
    EXPECT_EQ (getTrackContainingModifier (*edit, modifiers[0]), static_cast<Track*> (edit->getMasterTrack()));
    EXPECT_EQ (getTrackContainingModifier (*edit, nullptr), nullptr);

    const auto sources = getAllModifierSources (*edit);
    ASSERT_EQ (sources.size(), 4);
    EXPECT_EQ (sources[2], static_cast<AutomatableParameter::ModifierSource*> (modifiers[2].get()));

    // Each track's plugins and modifiers, the master track's modifiers only; then the master
    // plugins and the master volume plugin.
    juce::StringArray items;

    for (auto* item : getAllAutomatableEditItems (*edit))
        items.add (dynamic_cast<Modifier*> (item) != nullptr ? juce::String (item->itemID.getRawID()) : item->getName());

    EXPECT_EQ (items, (juce::StringArray { "8000", "p1", "8001", "p2", "8002", "p3", "8003", "pm", masterVolume->getName() }));
}
