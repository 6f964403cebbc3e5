#include <gtest/gtest.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;

namespace
{
    struct Thing : public Selectable
    {
        ~Thing() override { notifyListenersOfDeletion(); }
        juce::String getSelectableDescription() override { return "thing"; }
    };

    struct CountingListener : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override { ++changes; }
        void selectableObjectAboutToBeDeleted (Selectable*) override { ++deletions; }

        int changes = 0, deletions = 0;
    };

    struct SelectableTests : public zephlan::test::MessageLoopFixture
    {
        void SetUp() override { Selectable::initialise(); }
    };
} // namespace

TEST_F (SelectableTests, ChangesInOneBurstGiveOneNotice)
{
    Thing thing;
    CountingListener listener;
    thing.addListener (&listener);
    thing.addListener (&listener);

    for (int i = 0; i < 10; ++i)
        thing.changed();

    EXPECT_EQ (listener.changes, 0) << "notices are delivered later";
    runFor (50);
    EXPECT_EQ (listener.changes, 1);

    thing.removeListener (&listener);
}

TEST_F (SelectableTests, DeletedObjectsGiveNoChangeNoticeAndOneDeletionNotice)
{
    CountingListener listener;
    const Selectable* address = nullptr;

    {
        Thing thing;
        address = &thing;
        thing.addListener (&listener);
        thing.changed();
        EXPECT_TRUE (SelectableUpdateTimer::getInstance()->isSelectableValid (address));
    }

    EXPECT_FALSE (SelectableUpdateTimer::getInstance()->isSelectableValid (address));
    EXPECT_EQ (listener.deletions, 1);
    runFor (50);
    EXPECT_EQ (listener.changes, 0);
}

TEST_F (SelectableTests, TheProcessHasOneUpdateTimer)
{
    auto* timer = SelectableUpdateTimer::getInstance();
    ASSERT_NE (timer, nullptr);
    Selectable::initialise();
    EXPECT_EQ (SelectableUpdateTimer::getInstance(), timer);
}
