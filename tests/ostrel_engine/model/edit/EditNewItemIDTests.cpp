#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using EditNewItemIDTests = EngineFixture;
}

TEST_F (EditNewItemIDTests, NewIdentifiersFollowTheLargestInUseAndNeverRepeat)
{
    auto engine = makeEngine();

    {
        Edit edit ({ *engine, juce::ValueTree ("EDIT"), {}, Edit::forEditing });
        EXPECT_EQ (edit.createNewItemID(), EditItemID::fromRawID (1001));
        EXPECT_EQ (edit.createNewItemID(), EditItemID::fromRawID (1002));
    }

    {
        auto state = juce::ValueTree::fromXml ("<EDIT><CLIPLIST><AUDIOCLIP id='1001' groupID='5000'/></CLIPLIST><X id='text'/></EDIT>");
        Edit edit ({ *engine, state, {}, Edit::forEditing });
        EXPECT_EQ (edit.createNewItemID ({ EditItemID::fromRawID (5001) }), EditItemID::fromRawID (5002));
        EXPECT_EQ (edit.createNewItemID ({ EditItemID::fromRawID (5003) }), EditItemID::fromRawID (5004));
        EXPECT_EQ (edit.createNewItemID(), EditItemID::fromRawID (5005));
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

    juce::ValueTree withID ("Y"), without ("Z");
    withID.setProperty ("id", 42, nullptr);

    EXPECT_EQ (EditItemID::readOrMakeID (edit, withID), EditItemID::fromRawID (42));
    EXPECT_EQ (withID.getNumProperties(), 1);

    const auto made = EditItemID::readOrMakeID (edit, without);
    EXPECT_EQ (made, EditItemID::fromRawID (1501));
    EXPECT_EQ (EditItemID::fromID (without), made);
    EXPECT_FALSE (edit.getUndoManager().canUndo());
}
