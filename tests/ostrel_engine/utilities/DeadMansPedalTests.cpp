#include "EngineTestSupport.h"

#include <ostrel_engine/utilities/ostrel_DeadMansPedal.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    struct LogLines : public juce::Logger
    {
        LogLines() { juce::Logger::setCurrentLogger (this); }
        ~LogLines() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& m) override { lines.add (m); }

        juce::StringArray lines;
    };

    using DeadMansPedalTests = zephlan::test::TemporaryFolderFixture;
} // namespace

TEST_F (DeadMansPedalTests, PedalLeavesItsMessageUntilItGoes)
{
    TestPropertyStorage storage (temp.file ("prefs"));
    const auto file = getDeadMansPedalFile (storage);
    EXPECT_EQ (file, temp.file ("prefs").getChildFile ("deadMansPedal"));

    {
        DeadMansPedal pedal (file, "Starting the device failed.\nIt crashed.");

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (bytes.toString(), "Starting the device failed.\r\nIt crashed.") << "8-bit text, \\r\\n line ends, no byte-order mark";
    }

    EXPECT_FALSE (file.exists());
}

TEST_F (DeadMansPedalTests, MessageOfAPreviousRunIsReturnedLoggedAndDeletedOnce)
{
    TestPropertyStorage storage (temp.file ("prefs"));
    const auto file = getDeadMansPedalFile (storage);
    LogLines log;

    EXPECT_EQ (getDeadMansPedalMessage (storage), "") << "no file";

    ASSERT_TRUE (file.replaceWithText ("Opening the device crashed last time."));
    EXPECT_EQ (getDeadMansPedalMessage (storage), "Opening the device crashed last time.");
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (log.lines, (juce::StringArray { "Opening the device crashed last time." }));
    EXPECT_EQ (getDeadMansPedalMessage (storage), "");

    // An empty file is neither deleted nor logged.
    ASSERT_TRUE (file.create().wasOk());
    EXPECT_EQ (getDeadMansPedalMessage (storage), "");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (log.lines.size(), 1);
}
