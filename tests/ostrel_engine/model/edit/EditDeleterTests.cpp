#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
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

    for (auto* watcher : { &watchA, &watchB, &watchC })
    {
        auto edit = std::make_unique<Edit> (Edit::Options { *engine, juce::ValueTree ("EDIT"), {}, Edit::forEditing });
        EXPECT_TRUE (edit->fullyConstructed);
        edit->addListener (watcher);
        made.push_back (edit.get());
        engine->getEditDeleter().deleteEdit (std::move (edit));
        EXPECT_EQ (edit, nullptr);
    }

    EXPECT_EQ (registry.getEdits(), (juce::Array<Edit*> { made[0], made[1], made[2] }));
    EXPECT_TRUE (eventLog().empty()) << "nothing is deleted on the calling thread";

    zephlan::test::runMessageLoopFor (50);

    EXPECT_EQ (eventLog(), (std::vector<std::string> { "deleted C", "deleted B", "deleted A" }));
    EXPECT_TRUE (registry.getEdits().isEmpty());
}
