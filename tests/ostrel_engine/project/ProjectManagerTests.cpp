#include "../utilities/EngineTestSupport.h"

#include <ostrel_engine/project/ostrel_ProjectManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using ProjectManagerTests = EngineFixture;

    juce::StringArray childNames (const juce::ValueTree& folder)
    {
        juce::StringArray names;

        for (auto child : folder)
            names.add (child["name"].toString());

        return names;
    }
} // namespace

TEST_F (ProjectManagerTests, OlderListsAreTakenOverAndSavedInTheNewForm)
{
    {
        TestPropertyStorage storage (temp.file ("prefs"));
        auto old = juce::parseXML ("<LISTS><FOLDER name=\"Active Projects\"><FOLDER name=\"a1\"/><FOLDER name=\"a2\"/></FOLDER>"
                                   "<FOLDER name=\"Library Projects\"><FOLDER name=\"l1\"/></FOLDER></LISTS>");
        storage.setXmlProperty (SettingID::projects, *old);
    }

    auto engine = makeEngine();
    auto folders = engine->getProjectManager().getFolders();

    ASSERT_TRUE (folders.hasType ("ROOT"));
    ASSERT_EQ (folders.getNumChildren(), 2);
    EXPECT_TRUE (folders.getChild (0).hasType ("ACTIVE"));
    EXPECT_TRUE (folders.getChild (1).hasType ("LIBRARY"));
    EXPECT_EQ (childNames (folders.getChild (0)), (juce::StringArray { "a1", "a2" }));
    EXPECT_EQ (childNames (folders.getChild (1)), (juce::StringArray { "l1" }));

    for (auto tree : { folders, folders.getChild (0), folders.getChild (0).getChild (1) })
    {
        const auto uid = tree["uid"].toString();
        EXPECT_TRUE (uid.isNotEmpty());
        EXPECT_EQ (uid, uid.toLowerCase());
        EXPECT_FALSE (uid.startsWith ("0") && uid.length() > 1);
    }

    folders.getChild (0).getChild (0).setProperty ("project", "live object", nullptr);
    engine->getProjectManager().saveList();

    auto saved = engine->getPropertyStorage().getXmlProperty (SettingID::projectList);
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasTagName ("ROOT"));
    EXPECT_FALSE (saved->toString().contains ("live object")) << "loaded projects are not written";

    // A stored list wins over the older setting.
    engine.reset();
    auto again = makeEngine();
    EXPECT_EQ (childNames (again->getProjectManager().getFolders().getChild (0)), (juce::StringArray { "a1", "a2" }));
}
