#include "../../utilities/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

using ostrel::engine::Edit;
using ostrel::engine::EditItemID;
using ostrel::engine::MultipleNewIDGenerator;

namespace
{
    using EditItemIDEditTests = ostrel::engine::test::EngineFixture;
}

TEST (EditItemIDTests, ReadsAndWritesTheIdProperty)
{
    juce::UndoManager undo;
    juce::ValueTree tree ("TRACK");
    EXPECT_TRUE (EditItemID::fromID (tree).isInvalid());
    EXPECT_TRUE (EditItemID::fromID (juce::ValueTree()).isInvalid());

    EditItemID::fromRawID (1001).writeID (tree, &undo);
    EXPECT_TRUE (tree["id"].isInt64());
    EXPECT_EQ (EditItemID::fromID (tree), EditItemID::fromRawID (1001));
    undo.undo();
    EXPECT_FALSE (tree.hasProperty ("id"));

    tree.setProperty ("id", "5000", nullptr);
    EXPECT_EQ (EditItemID::fromID (tree).getRawID(), 5000u);
    tree.setProperty ("id", "track", nullptr);
    EXPECT_TRUE (EditItemID::fromID (tree).isInvalid());

    // Identifiers order as unsigned numbers; the text is the signed decimal.
    const auto high = EditItemID::fromRawID (0xffffffffffffffffull);
    EXPECT_LT (EditItemID::fromRawID (5), high);
    EXPECT_EQ (high.toString(), "-1");
    high.writeID (tree, nullptr);
    EXPECT_EQ (EditItemID::fromID (tree), high);
}

TEST (EditItemIDTests, ListsUseCommasAndReadBarsToo)
{
    using List = juce::Array<EditItemID>;
    const auto id = [] (std::uint64_t n)
    { return EditItemID::fromRawID (n); };

    EXPECT_EQ (EditItemID::listToString ({}), "");
    EXPECT_EQ (EditItemID::listToString ({ id (7) }), "7");
    EXPECT_EQ (EditItemID::listToString ({ id (7), id (1002), id (3) }), "7,1002,3");

    EXPECT_EQ (EditItemID::parseStringList (""), List());
    EXPECT_EQ (EditItemID::parseStringList ("7|9,11"), (List { id (7), id (9), id (11) }));
    EXPECT_EQ (EditItemID::parseStringList ("1,,2"), (List { id (1), EditItemID(), id (2) }));
}

TEST (EditItemIDTests, ReferencePropertiesDependOnTheElement)
{
    struct Case
    {
        const char* type;
        const char* property;
        bool isReference;
    };

    const Case cases[] = {
        { "SEND", "targetID", true },
        { "TRACK", "currentAutoParamPluginID", true },
        { "TRACK", "currentAutoParamTag", true },
        { "INPUTDEVICE", "sourceTrack", true },
        { "CONNECTION", "src", true },
        { "CONNECTION", "dst", true },
        { "MAPPING", "pluginID", true },
        { "PLUGIN", "rackType", true },
        { "LFO", "paramID", true },
        { "TAKE", "source", true },
        { "LFO", "source", true },
        { "CLIP", "source", true },
        { "AUDIOCLIP", "source", false },
        { "MIDICLIP", "source", false },
        { "MARKERCLIP", "source", false },
        { "STEPCLIP", "source", false },
        { "CHORDCLIP", "source", false },
        { "ARRANGERCLIP", "source", false },
        { "EDITCLIP", "source", false },
        { "CONTAINERCLIP", "source", false },
        { "COMPSECTION", "track", true },
        { "TAKE", "track", false },
        { "TRACK", "id", false },
        { "CLIP", "groupID", false },
        { "VIEWSTATE", "hiddenClips", false },
        { "TRACK", "name", false },
        { "SEND", "targetid", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (EditItemID::isItemIDProperty (c.type, c.property), c.isReference) << c.type << " " << c.property;
}

namespace
{
    /** A generator handing out from, from + 1, ... and counting its calls. */
    struct CountingGenerator
    {
        std::uint64_t next;
        int calls = 0;

        EditItemID::Generator get()
        {
            return [this]
            {
                ++calls;
                return EditItemID::fromRawID (next++);
            };
        }
    };

    /** Installs the host's remap hooks for one test. */
    struct ScopedRemapHooks
    {
        ~ScopedRemapHooks()
        {
            EditItemID::externalTreeRemapHook = nullptr;
            EditItemID::externalXmlRemapHook = nullptr;
        }
    };

    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
} // namespace

TEST (EditItemIDTests, GivenMapDecidesBeforeTheGenerator)
{
    auto tree = juce::ValueTree::fromXml ("<A id='7'><B id='8' groupID='7'/><C id='0'/><D id='07'/></A>");
    EditItemID::IDMap map { { EditItemID::fromRawID (7), EditItemID::fromRawID (2000) } };
    CountingGenerator generator { 3000 };

    EditItemID::remapIDs (tree, generator.get(), &map);

    EXPECT_EQ (tree["id"], juce::var (juce::int64 (2000)));
    EXPECT_EQ (tree.getChild (0)["id"], juce::var (juce::int64 (3000)));
    EXPECT_EQ (tree.getChild (0)["groupID"], juce::var (juce::int64 (2000)));
    EXPECT_EQ (tree.getChild (1)["id"], juce::var (juce::int64 (3001))) << "an id of 0 is a text like any other";
    EXPECT_EQ (tree.getChild (2)["id"], juce::var (juce::int64 (2000))) << "a text reading as a number in the map takes its entry";
    EXPECT_EQ (generator.calls, 2);

    // The map learns every pair whose old text reads as a non-zero number.
    const EditItemID::IDMap expected { { EditItemID::fromRawID (7), EditItemID::fromRawID (2000) },
                                       { EditItemID::fromRawID (8), EditItemID::fromRawID (3000) } };
    EXPECT_EQ (map, expected);
}

TEST (EditItemIDTests, XmlRemapRenumbersByTextInDocumentOrder)
{
    auto xml = juce::parseXML ("<EDIT><TRACK id='12' ghostTracks='13|12|44'><CLIP id='13' groupID='12' source='12'/>text"
                               "<AUDIOCLIP id='013' source='12'/></TRACK><X id='' targetID='13'/></EDIT>");
    ASSERT_NE (xml, nullptr);
    CountingGenerator generator { 1001 };

    EditItemID::remapIDsInXml (*xml, generator.get());

    EXPECT_EQ (toText (*xml), "<EDIT><TRACK id=\"1001\" ghostTracks=\"1002,1001\"><CLIP id=\"1002\" groupID=\"1001\" source=\"1001\"/>text"
                              "<AUDIOCLIP id=\"1003\" source=\"12\"/></TRACK><X id=\"\" targetID=\"1002\"/></EDIT>");
    EXPECT_EQ (generator.calls, 3);
}

TEST (EditItemIDTests, HostHooksSeeEveryPropertyAfterTheEnginesRewrite)
{
    ScopedRemapHooks hooks;
    juce::StringArray seen;

    // The host knows one more reference property: "partner".
    EditItemID::externalTreeRemapHook = [&] (juce::ValueTree& v, const juce::Identifier& name, const EditItemID::RemapTable& table)
    {
        seen.add (v.getType().toString() + "." + name.toString() + "=" + v[name].toString());

        if (name == juce::Identifier ("partner"))
            if (auto found = table.find (v[name].toString()); found != table.end())
                v.setProperty (name, found->second.toVar(), nullptr);
    };

    EditItemID::externalXmlRemapHook = [&] (juce::XmlElement& e, const juce::Identifier& name, const EditItemID::RemapTable& table)
    {
        if (name == juce::Identifier ("partner"))
            if (auto found = table.find (e.getStringAttribute (name)); found != table.end())
                e.setAttribute (name, found->second.toString());
    };

    auto tree = juce::ValueTree::fromXml ("<A id='5' partner='6'><B id='6' partner='9'/></A>");
    CountingGenerator generator { 100 };
    EditItemID::remapIDs (tree, generator.get());

    EXPECT_EQ (seen, juce::StringArray ({ "A.id=100", "A.partner=6", "B.id=101", "B.partner=9" }));
    EXPECT_EQ (tree["partner"], juce::var (juce::int64 (101)));
    EXPECT_EQ (tree.getChild (0)["partner"].toString(), "9");

    auto xml = juce::parseXML ("<A id='5' partner='6'><B id='6'/></A>");
    CountingGenerator xmlGenerator { 100 };
    EditItemID::remapIDsInXml (*xml, xmlGenerator.get());
    EXPECT_EQ (toText (*xml), "<A id=\"100\" partner=\"101\"><B id=\"101\"/></A>");
}

TEST_F (EditItemIDEditTests, CopiedTreeGetsNewIdentifiersAndConsistentReferences)
{
    auto engine = makeEngine();
    auto editPtr = Edit::createEditFromState (*engine, juce::ValueTree ("EDIT"), Edit::forEditing, nullptr);
    ASSERT_NE (editPtr, nullptr);
    auto& edit = *editPtr;
    const auto base = (juce::int64) edit.createNewItemID().getRawID() + 1;
    const auto newID = [base] (int n)
    { return juce::var (base + n); };

    auto tree = juce::ValueTree::fromXml (
        "<TRACK id='5'>"
        "<PLUGIN id='7'/>"
        "<AUDIOCLIP id='9' source='7' groupID='5'/>"
        "<TAKE source='7'/><COMPSECTION track='5'/><OTHER track='5'/>"
        "<SEND targetID='7' hiddenClips='7|9|11' ghostTracks=''/>"
        "<EMPTY id=''/>"
        "</TRACK>");

    struct ChangeCounter : juce::ValueTree::Listener
    {
        int changes = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    } counter;

    tree.addListener (&counter);
    EditItemID::IDMap map;
    EditItemID::remapIDs (tree, edit, &map);
    tree.removeListener (&counter);

    EXPECT_EQ (tree["id"], newID (0));
    EXPECT_EQ (tree.getChild (0)["id"], newID (1));
    EXPECT_EQ (tree.getChild (1)["id"], newID (2));
    EXPECT_EQ (tree.getChild (1)["groupID"], newID (0));
    EXPECT_EQ (tree.getChild (1)["source"].toString(), "7") << "a clip's source is a file";
    EXPECT_EQ (tree.getChild (2)["source"], newID (1));
    EXPECT_EQ (tree.getChild (3)["track"], newID (0));
    EXPECT_EQ (tree.getChild (4)["track"].toString(), "5");
    EXPECT_EQ (tree.getChild (5)["targetID"], newID (1));
    EXPECT_EQ (tree.getChild (5)["hiddenClips"], juce::var (juce::String (base + 1) + "," + juce::String (base + 2)))
        << "ids outside the copy are dropped";
    EXPECT_EQ (tree.getChild (5)["ghostTracks"], juce::var (""));
    EXPECT_EQ (tree.getChild (6)["id"], juce::var (""));
    EXPECT_GT (counter.changes, 0) << "listeners are told";
    EXPECT_FALSE (edit.getUndoManager().canUndo());

    const auto id = [] (juce::int64 n)
    { return EditItemID::fromRawID ((std::uint64_t) n); };
    const EditItemID::IDMap expected { { id (5), id (base) }, { id (7), id (base + 1) }, { id (9), id (base + 2) } };
    EXPECT_EQ (map, expected);
    EXPECT_EQ (edit.createNewItemID(), id (base + 3)) << "the empty id took no identifier";

    // A second copy remapped with the same map gives its items the same new identifiers;
    // a reference to an item outside the copy is left alone.
    auto second = juce::ValueTree::fromXml ("<SEND targetID='7'><CLIP id='9'/><CLIP id='12' targetID='9'/></SEND>");
    EditItemID::remapIDs (second, edit, &map);
    EXPECT_EQ (second["targetID"].toString(), "7");
    EXPECT_EQ (second.getChild (0)["id"], newID (2));
    EXPECT_EQ (second.getChild (1)["id"], newID (4));
    EXPECT_EQ (second.getChild (1)["targetID"], newID (2));
}

TEST_F (EditItemIDEditTests, NewIdentifiersAvoidThoseTheMapAlreadyHandsOut)
{
    auto engine = makeEngine();
    auto editPtr = Edit::createEditFromState (*engine, juce::ValueTree ("EDIT"), Edit::forEditing, nullptr);
    ASSERT_NE (editPtr, nullptr);
    auto& edit = *editPtr;
    const auto base = edit.createNewItemID().getRawID() + 1;
    const auto id = [] (std::uint64_t n)
    { return EditItemID::fromRawID (n); };

    // The edit's next identifier is already the new identifier of 7.
    EditItemID::IDMap map { { id (7), id (base) } };
    auto tree = juce::ValueTree::fromXml ("<A id='8'><B id='7'/></A>");
    EditItemID::remapIDs (tree, edit, &map);

    EXPECT_EQ (EditItemID::fromID (tree), id (base + 1));
    EXPECT_EQ (EditItemID::fromID (tree.getChild (0)), id (base));

    // Without a map there is nothing to avoid.
    MultipleNewIDGenerator generator (edit);
    EXPECT_EQ (generator(), id (base + 2));
    EXPECT_EQ (generator(), id (base + 3));
}
