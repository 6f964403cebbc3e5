#include "../utilities/EngineTestSupport.h"
#include "ProjectFiles.h"

#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class ProjectLookupTests : public EngineFixture
    {
    protected:
        std::unique_ptr<Engine> makeEngineListing (const juce::Array<juce::File>& projectFiles)
        {
            {
                TestPropertyStorage storage (temp.file ("prefs"));
                storage.setXmlProperty (SettingID::projectList, *projectListFor (projectFiles));
            }

            return makeEngine();
        }
    };
} // namespace

TEST_F (ProjectLookupTests, ProjectsAreFoundByNumberAndListedDepthFirst)
{
    const auto a = temp.file ("a/a.ostrel"), b = temp.file ("b/b.ostrel"), nested = temp.file ("c/c.ostrel");
    writeProjectFile (a, 12, itemsAt ({ 0x1f, 0x20 }));
    writeProjectFile (b, 0x63, itemsAt ({ 1 }));
    writeProjectFile (nested, 7, itemsAt ({}));

    auto engine = makeEngineListing ({ a, temp.file ("missing.ostrel"), b });
    auto& manager = engine->getProjectManager();

    // A folder inside the active folder, listed after the projects before it.
    auto folder = juce::ValueTree ("FOLDER", { { "name", "sub" } });
    folder.addChild (juce::ValueTree ("PROJECT", { { "file", nested.getFullPathName() } }), -1, nullptr);
    manager.getFolders().getChild (0).addChild (folder, 1, nullptr);

    auto project = manager.getProject (0x63);
    ASSERT_NE (project, nullptr);
    EXPECT_EQ (project->getProjectFile(), b);
    EXPECT_EQ (manager.getProject (0x63), project) << "a loaded project stays with its entry";
    EXPECT_EQ (manager.getProject (0x64), nullptr);

    juce::Array<int> ids;

    for (auto* p : manager.getAllProjects())
        ids.add (p->getProjectID());

    EXPECT_EQ (ids, (juce::Array<int> { 12, 7, 0x63 }));

    auto twelve = manager.getProject (12);
    ASSERT_NE (twelve, nullptr);
    EXPECT_EQ (twelve->getAllItemIDs(), (juce::Array<ProjectItemID> { ProjectItemID (12, 0x1f), ProjectItemID (12, 0x20) }));
    EXPECT_EQ (twelve->getIndexOf (ProjectItemID (12, 0x20)), 1);
    EXPECT_EQ (twelve->getIndexOf (ProjectItemID (12, 0x21)), -1);
    EXPECT_EQ (twelve->getIndexOf (ProjectItemID (0x63, 0x1f)), -1) << "an item number of another project";

    // Saving the list never writes the loaded projects.
    manager.saveList();
    EXPECT_FALSE (engine->getPropertyStorage().getXmlProperty (SettingID::projectList)->toString().contains ("project="));
}

TEST_F (ProjectLookupTests, OpeningReadsTheHeaderAndIndexAndRejectsDamagedFiles)
{
    auto engine = makeEngine();
    auto& manager = engine->getProjectManager();

    auto open = [&] (const juce::File& f)
    { return Project::Ptr (new Project (*engine, manager, f)); };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> write;
        int expectedID;
        int expectedItems;
    };

    const std::vector<Case> cases {
        { "good", [] (auto& f)
          { writeProjectFile (f, 5, itemsAt ({ 1, 2, 3 })); },
          5,
          3 },
        { "missing", [] (auto&) {}, 0, 0 },
        { "empty", [] (auto& f)
          { f.create(); },
          0,
          0 },
        { "wrong magic", [] (auto& f)
          { writeProjectFile (f, 5, itemsAt ({ 1 }), "XX01"); },
          0,
          0 },
        { "index offset 0", [] (auto& f)
          { writeProjectFile (f, 5, itemsAt ({ 1 }), "ZQ01", 0); },
          0,
          0 },
        { "index past the end", [] (auto& f)
          { writeProjectFile (f, 5, itemsAt ({ 1 }), "ZQ01", 100000); },
          0,
          0 },
        { "pairs with offset 0 or item 0 dropped", [] (auto& f)
          { writeProjectFile (f, 5, { { 1, 20 }, { 2, 0 }, { 0, 20 }, { 3, -4 }, { 4, 20 } }); },
          5,
          2 },
        { "truncated index count", [] (auto& f)
          {
              writeProjectFile (f, 5, itemsAt ({ 1, 2 }));
              juce::MemoryBlock data;
              f.loadFileAsData (data);
              data.setSize (28);
              f.replaceWithData (data.getData(), data.getSize());
          },
          0,
          0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = temp.file (juce::String (c.name) + ".ostrel");
        c.write (f);
        auto p = open (f);
        EXPECT_EQ (p->getProjectID(), c.expectedID);
        EXPECT_EQ (p->isValid(), c.expectedID != 0);
        EXPECT_EQ (p->getNumProjectItems(), c.expectedItems);
    }

    // An index of 20 000 entries or more is not read; 19 999 is.
    std::vector<std::pair<int, int>> big;

    for (int i = 1; i <= 20000; ++i)
        big.push_back ({ i, 20 });

    writeProjectFile (temp.file ("big.ostrel"), 9, big);
    EXPECT_EQ (open (temp.file ("big.ostrel"))->getNumProjectItems(), 0);
    EXPECT_TRUE (open (temp.file ("big.ostrel"))->isValid());

    big.pop_back();
    writeProjectFile (temp.file ("big.ostrel"), 9, big);
    EXPECT_EQ (open (temp.file ("big.ostrel"))->getNumProjectItems(), 19999);

    // Two entries with one item number: the later one is found.
    writeProjectFile (temp.file ("dup.ostrel"), 5, itemsAt ({ 7, 8, 7 }));
    EXPECT_EQ (open (temp.file ("dup.ostrel"))->getIndexOf (ProjectItemID (5, 7)), 2);
}
