#include <gtest/gtest.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

using ostrel::engine::ProjectItemID;

TEST (ProjectItemIDTests, ReadsTheTextForms)
{
    struct Case
    {
        const char* text;
        int project, item;
    };

    const Case cases[] = {
        { "1a/2b", 0x1a, 0x2b },
        { "1a_2b", 0x1a, 0x2b },
        { "1A/2B", 0x1a, 0x2b },
        { "ff", 0xff, 0 },
        { "c_1f", 12, 0x1f },
        { "", 0, 0 },
        { "1a/2b/3", 0, 0 },
        { "1a_2b/3", 0, 0 },
        { "1a x", 0, 0 },
        { "-5/1", 0, 0 },
        { "123456789/1", 0x23456789, 1 },  // each part keeps its low 32 bits
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto id = ProjectItemID::fromString (c.text);
        EXPECT_EQ (id.getProjectID(), c.project);
        EXPECT_EQ (id.getItemID(), c.item);
    }
}

TEST (ProjectItemIDTests, WritesLowerCaseHexadecimalWithoutLeadingZeros)
{
    EXPECT_EQ (ProjectItemID (0x1a, 0x2b).toString(), "1a/2b");
    EXPECT_EQ (ProjectItemID (12, 0x1f).toStringSuitableForFilename(), "c_1f");
    EXPECT_EQ (ProjectItemID (5, -1).toString(), "5/ffffffff");
    EXPECT_EQ (ProjectItemID (-1, 0).toString(), "ffffffff/0");

    const ProjectItemID id (0x7fff1234, -2);
    EXPECT_EQ (ProjectItemID::fromString (id.toString()), id);
    EXPECT_EQ (ProjectItemID::fromString (id.toStringSuitableForFilename()), id);
}

TEST (ProjectItemIDTests, NewIdentifiersKeepTheProjectAndDrawItemsBelowTheLimit)
{
    for (int i = 0; i < 1000; ++i)
    {
        const auto id = ProjectItemID::createNewID (77);
        ASSERT_EQ (id.getProjectID(), 77);
        ASSERT_GE (id.getItemID(), 0);
        ASSERT_LT (id.getItemID(), 0x3ffffff);
    }
}
