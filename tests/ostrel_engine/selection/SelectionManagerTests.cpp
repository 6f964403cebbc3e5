#include "../utilities/EngineTestSupport.h"

#include <ostrel_engine/selection/ostrel_SelectableClass.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <zephlan_test_support/MessageLoop.h>

#include <vector>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;

namespace
{
    /** Logs the selection status calls it gets. */
    struct Thing : public Selectable
    {
        explicit Thing (std::vector<std::string>& l, std::string n)
            : log (l)
            , name (std::move (n))
        {
        }

        ~Thing() override { notifyListenersOfDeletion(); }

        juce::String getSelectableDescription() override { return name; }

        void selectionStatusChanged (bool selected) override
        {
            log.push_back (name + (selected ? " in" : " out"));
        }

        std::vector<std::string>& log;
        std::string name;
    };

    struct OtherThing : public Thing
    {
        using Thing::Thing;
    };

    struct ChangeCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    };

    class SelectionManagerTests : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
            manager = std::make_unique<SelectionManager> (*engine);
            manager->addChangeListener (&counter);
        }

        void TearDown() override
        {
            manager.reset();
            engine.reset();
            EngineFixture::TearDown();
        }

        std::vector<Selectable*> selected()
        {
            auto list = manager->getSelectedObjects();
            return { list.begin(), list.end() };
        }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<SelectionManager> manager;
        ChangeCounter counter;
        std::vector<std::string> log;
    };
} // namespace

TEST_F (SelectionManagerTests, SelectingReplacesOrAddsAndTellsTheObjects)
{
    Thing a (log, "a"), b (log, "b");
    OtherThing c (log, "c");

    manager->select (&a);
    manager->select (&b, true);
    manager->select (&c, true);
    EXPECT_EQ (selected(), (std::vector<Selectable*> { &a, &b, &c }));
    EXPECT_EQ (manager->getItemsOfType<Thing>().size(), 3);
    EXPECT_EQ (manager->getItemsOfType<OtherThing>(), juce::Array<OtherThing*> { &c });
    EXPECT_EQ (manager->getFirstItemOfType<OtherThing>(), &c);
    EXPECT_EQ (manager->getSelectedObject (1), &b);
    EXPECT_EQ (manager->getSelectedObject (3), nullptr);

    const auto changes = manager->getChangeCount();
    manager->select (&b, true);
    EXPECT_EQ (manager->getChangeCount(), changes) << "adding a selected object changes nothing";

    manager->select (&b);
    EXPECT_EQ (selected(), std::vector<Selectable*> { &b }) << "selecting it alone drops the others";

    manager->select (&a);
    EXPECT_EQ (selected(), std::vector<Selectable*> { &a });
    EXPECT_EQ (log, (std::vector<std::string> { "a in", "b in", "c in", "c out", "a out", "b out", "a in" }));

    runMessageLoopFor (50);
    EXPECT_EQ (counter.messages, 1) << "one change message for a burst of changes";

    manager->deselect (&b);
    manager->deselect (&a);
    EXPECT_TRUE (selected().empty());
    EXPECT_EQ (log.back(), "a out");
    EXPECT_FALSE (manager->isSelected (&a));
    EXPECT_FALSE (manager->isSelected (nullptr));

    const auto before = manager->getChangeCount();
    manager->deselectAll();
    EXPECT_EQ (manager->getChangeCount(), before) << "an empty selection is left alone";
}

TEST_F (SelectionManagerTests, DeletedObjectsLeaveEverySelection)
{
    SelectionManager second (*engine);
    Thing kept (log, "kept");
    auto gone = std::make_unique<Thing> (log, "gone");

    manager->select (gone.get());
    manager->select (&kept, true);
    second.select (gone.get());
    const auto changes = manager->getChangeCount();

    gone.reset();
    EXPECT_EQ (selected(), std::vector<Selectable*> { &kept });
    EXPECT_EQ (second.getNumObjectsSelected(), 0);
    EXPECT_EQ (manager->getChangeCount(), changes + 1);

    Thing* dangling = nullptr;
    {
        Thing temporary (log, "temporary");
        dangling = &temporary;
    }
    manager->select (dangling, true);
    manager->select (nullptr, true);
    EXPECT_EQ (selected(), std::vector<Selectable*> { &kept }) << "dead and null objects are not selected";

    second.select (&kept);
    SelectionManager::deselectEverywhere (&kept);
    EXPECT_EQ (manager->getNumObjectsSelected(), 0);
    EXPECT_EQ (second.getNumObjectsSelected(), 0);
}

TEST_F (SelectionManagerTests, AManagerThatGoesStopsListeningToItsObjects)
{
    auto a = std::make_unique<Thing> (log, "a");
    auto temporary = std::make_unique<SelectionManager> (*engine);
    temporary->select (a.get());
    temporary.reset();

    a.reset(); // its deletion notice must not reach the manager that went
    EXPECT_EQ (log, std::vector<std::string> { "a in" }) << "a manager that goes makes no status calls";
}

TEST_F (SelectionManagerTests, AnObjectThatGivesNoDeletionNoticeOfItsOwnStillLeavesTheSelection)
{
    struct Quiet : public Selectable
    {
        juce::String getSelectableDescription() override { return "quiet"; }
    };

    auto quiet = std::make_unique<Quiet>();
    manager->select (quiet.get());
    ASSERT_EQ (manager->getNumObjectsSelected(), 1);

    quiet.reset(); // the base destructor runs the deletion notice
    EXPECT_EQ (manager->getNumObjectsSelected(), 0);
}

namespace
{
    /** Counts the requests to keep a selection of things on screen. */
    struct ScrollingThingClass : public SelectableClass
    {
        void keepSelectedObjectOnScreen (const SelectableList& items) override { shown.push_back (items.size()); }
        static inline std::vector<int> shown;
    };

    const SelectableClass::ClassInstance<ScrollingThingClass, Thing> scrollingThingRegistration;
} // namespace

TEST_F (SelectionManagerTests, KeepingTheSelectionOnScreenAsksTheClassOfTheFirstObject)
{
    auto engine = makeEngine();
    std::vector<std::string> log;
    Thing a (log, "a"), b (log, "b");
    SelectionManager sm (*engine);
    ScrollingThingClass::shown.clear();

    sm.keepSelectedObjectsOnScreen();
    EXPECT_TRUE (ScrollingThingClass::shown.empty()) << "nothing selected";

    sm.select (&a);
    sm.select (&b, true);
    sm.keepSelectedObjectsOnScreen();
    EXPECT_EQ (ScrollingThingClass::shown, std::vector<int> { 2 });
}
