#include <csignal>
#include <zephlan_test_support/ChildProcess.h>
#include <zephlan_test_support/MessageLoop.h>

#include "misc/ZephlanApplication.h"
#include "ui/mainwindow/MainWindow.h"

using namespace zephlan::test;

using ZephlanApplicationTests = MessageLoopFixture;

TEST_F (ZephlanApplicationTests, InitialiseOpensTheMainWindowAndShutdownClosesIt)
{
    ZephlanApplication app;
    EXPECT_EQ (app.getApplicationName(), "Zephlan");

    app.initialise ({});
    auto* window = app.getMainWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getName(), "Zephlan");
    runFor (20);

    app.shutdown();
    EXPECT_EQ (app.getMainWindow(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
}

TEST (ZephlanProgramTests, StartsShowsItsWindowAndQuitsCleanlyOnInterrupt)
{
    ChildProcess program;
    ASSERT_TRUE (program.start ({ ZEPHLAN_APP_PATH }));
    ASSERT_TRUE (program.waitForOutput ("Main window opened", 30000)) << program.getOutput();

    ASSERT_TRUE (program.sendSignal (SIGINT));
    EXPECT_EQ (program.waitForExit (30000), 0) << program.getOutput();
    EXPECT_TRUE (program.getOutput().contains ("Finished shutdown")) << program.getOutput();
}
