#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <thread>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using EditDeleterTests = EngineFixture;

    struct NamedWatcher : public SelectableListener
    {
        explicit NamedWatcher (std::string n)
            : name (std::move (n))
        {
        }

        void selectableObjectChanged (Selectable*) override {}
        void selectableObjectAboutToBeDeleted (Selectable*) override { logEvent ("deleted " + name); }

        std::string name;
    };
} // namespace

TEST_F (EditDeleterTests, EditsGoInOnePassOnTheMessageLoopLastFirst)
{
    auto engine = makeEngine();
    auto& registry = engine->getOpenEditRegistry();
    NamedWatcher watchA ("A"), watchB ("B"), watchC ("C");
    eventLog().clear();
    std::vector<Edit*> made;

    std::vector<std::unique_ptr<Edit>> edits;

    for (auto* watcher : { &watchA, &watchB, &watchC })
    {
        edits.push_back (Edit::createEdit (*engine, Edit::forEditing));
        ASSERT_NE (edits.back(), nullptr);
        edits.back()->addListener (watcher);
        made.push_back (edits.back().get());
    }

    eventLog().clear();

    for (auto& edit : edits)
    {
        engine->getEditDeleter().deleteEdit (std::move (edit));
        EXPECT_EQ (edit, nullptr);
    }

    EXPECT_EQ (registry.getEdits(), (juce::Array<Edit*> { made[0], made[1], made[2] }));
    EXPECT_TRUE (eventLog().empty()) << "nothing is deleted on the calling thread";

    zephlan::test::runMessageLoopFor (50);

    EXPECT_EQ (eventLog(), (std::vector<std::string> { "deleted C", "deleted B", "deleted A" }));
    EXPECT_TRUE (registry.getEdits().isEmpty());
}

namespace
{
    /** Hands a second edit to the deleter while the first is being deleted. */
    struct HandsInAnother : public SelectableListener
    {
        HandsInAnother (Engine& e, std::unique_ptr<Edit> other)
            : engine (e)
            , next (std::move (other))
        {
        }

        void selectableObjectChanged (Selectable*) override {}

        void selectableObjectAboutToBeDeleted (Selectable*) override
        {
            logEvent ("deleted first");
            engine.getEditDeleter().deleteEdit (std::move (next));
        }

        Engine& engine;
        std::unique_ptr<Edit> next;
    };
} // namespace

TEST_F (EditDeleterTests, AnEditHandedInWhileAPassRunsIsDeletedByThatPass)
{
    auto engine = makeEngine();
    auto first = Edit::createEdit (*engine, Edit::forEditing);
    auto second = Edit::createEdit (*engine, Edit::forEditing);
    ASSERT_TRUE (first != nullptr && second != nullptr);

    NamedWatcher watchSecond ("second");
    second->addListener (&watchSecond);
    HandsInAnother handsIn (*engine, std::move (second));
    first->addListener (&handsIn);
    eventLog().clear();

    engine->getEditDeleter().deleteEdit (std::move (first));
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([]
                                                     { return ! eventLog().empty(); }));
    EXPECT_EQ (eventLog(), (std::vector<std::string> { "deleted first", "deleted second" })) << "in the same pass";
    EXPECT_TRUE (engine->getOpenEditRegistry().getEdits().isEmpty());
}

TEST_F (EditDeleterTests, PendingEditsGoWithTheEngineAndMayComeFromAnyThread)
{
    auto engine = makeEngine();
    auto first = Edit::createEdit (*engine, Edit::forEditing);
    auto second = Edit::createEdit (*engine, Edit::forEditing);
    auto fromThread = Edit::createEdit (*engine, Edit::forEditing);
    ASSERT_TRUE (first != nullptr && second != nullptr && fromThread != nullptr);

    NamedWatcher watchSecond ("second"), watchThread ("thread");
    second->addListener (&watchSecond);
    fromThread->addListener (&watchThread);

    // Handed in from another thread: deleted on the message thread.
    std::thread ([&]
                 { engine->getEditDeleter().deleteEdit (std::move (fromThread)); })
        .join();
    eventLog().clear();
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([]
                                                     { return ! eventLog().empty(); }));
    EXPECT_EQ (eventLog(), (std::vector<std::string> { "deleted thread" }));

    // Still pending when the engine goes: deleted by the deleter's destructor, with an edit
    // handed in meanwhile.
    HandsInAnother handsIn (*engine, std::move (second));
    first->addListener (&handsIn);
    eventLog().clear();
    engine->getEditDeleter().deleteEdit (std::move (first));
    engine.reset();

    EXPECT_EQ (eventLog().front(), "deleted first");
    EXPECT_NE (std::find (eventLog().begin(), eventLog().end(), "deleted second"), eventLog().end());
}
