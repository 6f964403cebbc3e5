#include <gtest/gtest.h>

#include <ostrel_engine/utilities/ostrel_FileDragList.h>
#include <ostrel_engine/utilities/ostrel_FileUtilities.h>
#include <zephlan_test_support/TemporaryFolder.h>

using namespace ostrel::engine;

namespace
{
    class NextNumberedFileName : public zephlan::test::TemporaryFolderFixture
    {
    protected:
        juce::String nextNameFor (const juce::String& name)
        {
            const auto next = getFileNameWithNextNumber (file (name));
            EXPECT_EQ (next.getParentDirectory(), temp.getFolder()) << name;
            EXPECT_FALSE (next.exists()) << name;
            return next.getFileName();
        }

        void create (const juce::String& name) { ASSERT_TRUE (file (name).create().wasOk()); }
    };
} // namespace

TEST_F (NextNumberedFileName, CountsUpTheTrailingNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Take 3.wav", "Take 4.wav" },
        { "Take.wav", "Take 1.wav" },
        { "Take #3.wav", "Take 4.wav" },
        { "Take3.wav", "Take 4.wav" },
        { "Mix 09.flac", "Mix 10.flac" },
        { "Take 3#.wav", "Take 3# 1.wav" }, // a "#" only counts before digits
        { "Take 1#2.wav", "Take 3.wav" },   // the number is the last run of digits
        { "Notes 9", "Notes 10" },
        { "archive.tar.gz", "archive.tar 1.gz" },
        { "Take -3.wav", "Take - -2.wav" },
    };

    for (auto [name, expected] : cases)
        EXPECT_EQ (nextNameFor (name), expected) << name;
}

TEST_F (NextNumberedFileName, SkipsNamesThatExist)
{
    create ("Take 3.wav");
    create ("Take 4.wav");
    create ("Take 5.wav");
    create ("Take 1.aif");

    EXPECT_EQ (nextNameFor ("Take 3.wav"), "Take 6.wav");
    EXPECT_EQ (nextNameFor ("Take.aif"), "Take 2.aif");
    EXPECT_EQ (nextNameFor ("Take 5.aif"), "Take 6.aif");
}

TEST_F (NextNumberedFileName, HandlesVeryLongNumbers)
{
    EXPECT_EQ (nextNameFor ("Take 123456789012345678901234567890.wav"), "Take 1000000000000000000.wav");
    EXPECT_EQ (nextNameFor ("Take 999999999999999999.wav"), "Take 1000000000000000000.wav");
}

TEST_F (NextNumberedFileName, LeavesFoldersAndEmptyPathsUnchanged)
{
    auto folder = file ("Take 3");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    EXPECT_EQ (getFileNameWithNextNumber (folder), folder);
    EXPECT_EQ (getFileNameWithNextNumber (juce::File()), juce::File());
}

TEST (FileDragList, CarriesCopiesOfTheFilesThroughAVar)
{
    juce::Array<juce::File> files { juce::File ("/tmp/a.wav"), juce::File ("/tmp/b.mid") };
    const auto description = FileDragList::create (files, 1);
    files.clear();

    ASSERT_TRUE (description.isObject());
    auto list = FileDragList::getFromDescription (description);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->placement, 1);
    ASSERT_EQ (list->files.size(), 2);
    EXPECT_EQ (list->files[0], juce::File ("/tmp/a.wav"));
    EXPECT_EQ (list->files[1], juce::File ("/tmp/b.mid"));

    EXPECT_EQ (FileDragList::getFromDescription (FileDragList::create ({}, 0))->files.size(), 0);
}

TEST (FileDragList, FindsNothingInOtherDescriptions)
{
    EXPECT_EQ (FileDragList::getFromDescription (juce::var()), nullptr);
    EXPECT_EQ (FileDragList::getFromDescription ("a.wav"), nullptr);
    EXPECT_EQ (FileDragList::getFromDescription (juce::var (new juce::DynamicObject())), nullptr);
}
