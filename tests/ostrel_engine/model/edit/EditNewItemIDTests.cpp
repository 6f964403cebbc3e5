#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using EditNewItemIDTests = EngineFixture;

    /** The largest "id" or "groupID" in the tree; loading numbers the items it makes. */
    std::uint64_t largestIDIn (const juce::ValueTree& v)
    {
        std::uint64_t largest = 0;

        for (auto* property : { "id", "groupID" })
            if (v.hasProperty (property))
                largest = std::max (largest, EditItemID::fromVar (v.getProperty (property)).getRawID());

        for (const auto& child : v)
            largest = std::max (largest, largestIDIn (child));

        return largest;
    }
} // namespace

TEST_F (EditNewItemIDTests, NewIdentifiersFollowTheLargestInUseAndNeverRepeat)
{
    auto engine = makeEngine();

    {
        Edit edit ({ *engine, juce::ValueTree ("EDIT"), {}, Edit::forEditing });
        EXPECT_EQ (EditItemID::fromID (edit.getMasterVolumePlugin()->state), EditItemID::fromRawID (1001)) << "the first item made";
        const auto largest = largestIDIn (edit.state);
        EXPECT_EQ (edit.createNewItemID(), EditItemID::fromRawID (largest + 1));
        EXPECT_EQ (edit.createNewItemID(), EditItemID::fromRawID (largest + 2));
    }

    {
        auto state = juce::ValueTree::fromXml ("<EDIT><CLIPLIST><AUDIOCLIP id='1001' groupID='5000'/></CLIPLIST><X id='text'/></EDIT>");
        Edit edit ({ *engine, state, {}, Edit::forEditing });
        EXPECT_EQ (EditItemID::fromID (edit.getMasterVolumePlugin()->state), EditItemID::fromRawID (5001)) << "after the largest groupID";
        const auto largest = largestIDIn (edit.state);
        EXPECT_EQ (edit.createNewItemID ({ EditItemID::fromRawID (largest + 1) }), EditItemID::fromRawID (largest + 2));
        EXPECT_EQ (edit.createNewItemID ({ EditItemID::fromRawID (largest + 3) }), EditItemID::fromRawID (largest + 4));
        EXPECT_EQ (edit.createNewItemID(), EditItemID::fromRawID (largest + 5));
    }

    {
        auto state = juce::ValueTree::fromXml ("<EDIT><X id='-1'/></EDIT>");
        Edit edit ({ *engine, state, {}, Edit::forEditing });
        EXPECT_TRUE (edit.createNewItemID().isValid()) << "an identifier that overflows the count never yields 0";
    }
}

TEST_F (EditNewItemIDTests, ReadOrMakeIDWritesOnlyMissingIdentifiers)
{
    auto engine = makeEngine();
    Edit edit ({ *engine, juce::ValueTree::fromXml ("<EDIT><X id='1500'/></EDIT>"), {}, Edit::forEditing });
    const auto largest = largestIDIn (edit.state);

    juce::ValueTree withID ("Y"), without ("Z");
    withID.setProperty ("id", 42, nullptr);

    EXPECT_EQ (EditItemID::readOrMakeID (edit, withID), EditItemID::fromRawID (42));
    EXPECT_EQ (withID.getNumProperties(), 1);

    const auto made = EditItemID::readOrMakeID (edit, without);
    EXPECT_EQ (made, EditItemID::fromRawID (largest + 1));
    EXPECT_EQ (EditItemID::fromID (without), made);
    EXPECT_FALSE (edit.getUndoManager().canUndo());
}
