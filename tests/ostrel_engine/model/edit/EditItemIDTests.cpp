#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

using ostrel::engine::EditItemID;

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
