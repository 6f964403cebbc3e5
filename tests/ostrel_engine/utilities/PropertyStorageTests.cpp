#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <zephlan_test_support/TemporaryFolder.h>

#include <cstdlib>

using namespace ostrel::engine;

namespace
{
    /** Points the user's home folder, and so the configuration folder under it, at a test folder while it lives. */
    struct ScopedConfigHome
    {
        explicit ScopedConfigHome (const juce::File& folder)
        {
            if (auto* old = std::getenv ("HOME"))
                previous = old;

            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedConfigHome()
        {
            if (previous.empty())
                unsetenv ("HOME");
            else
                setenv ("HOME", previous.c_str(), 1);
        }

        std::string previous;
    };

    struct CapturingLogger : public juce::Logger
    {
        CapturingLogger() { juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& m) override { messages.add (m); }

        juce::StringArray messages;
    };

    using PropertyStorageTests = zephlan::test::TemporaryFolderFixture;
} // namespace

TEST (SettingKeys, EveryIdHasItsKeyAndOthersAreEmpty)
{
    const std::pair<int, const char*> table[] {
        { 0, "invalid" }, { 1, "addAntiDenormalNoiseXXX" }, { 2, "audio_device_setup" }, { 3, "audiosettings" }, { 21, "deadMansPedal" }, { 36, "FilterControlMappingPresets" }, { 43, "GrooveTemplates" }, { 45, "knownPluginList64" }, { 50, "MCUoneTouchRecord" }, { 55, "MidiProgramManager" }, { 58, "projectList" }, { 59, "projects" }, { 66, "ReWireEnabled" }, { 71, "tempDirectory" }, { 76, "xtIndices" }, { 79, "midiScanIntervalSeconds" }, { 80, "useSeparateProcessForScanning" }, { 99, "editClipPassThroughFilters" }, { 112, "quality" }, { 116, "externControlShowClipSlotSelection" }, { 117, "addAcidMetadata" }
    };

    for (auto [id, key] : table)
        EXPECT_EQ (getSettingKey (static_cast<SettingID> (id)), juce::String (key)) << id;

    juce::StringArray allKeys;

    for (int id = 0; id <= 117; ++id)
    {
        EXPECT_TRUE (getSettingKey (static_cast<SettingID> (id)).isNotEmpty()) << id;
        allKeys.addIfNotAlreadyThere (getSettingKey (static_cast<SettingID> (id)));
    }

    EXPECT_EQ (allKeys.size(), 118) << "keys are unique";
    EXPECT_TRUE (getSettingKey (static_cast<SettingID> (118)).isEmpty());
    EXPECT_TRUE (getSettingKey (static_cast<SettingID> (-1)).isEmpty());
    EXPECT_EQ (&getSettingKey (SettingID::xtIndices), &getSettingKey (SettingID::xtIndices)) << "a reference, not a copy";
    EXPECT_EQ (getSettingItemKey (SettingID::xtIndices, "A"), "xtIndices_A");
}

TEST_F (PropertyStorageTests, ValuesAreReadBackAsText)
{
    ScopedConfigHome home (temp.getFolder());
    PropertyStorage storage ("StorageTest");

    auto four = storage.getProperty (SettingID::cpu, 4);
    EXPECT_TRUE (four.isString());
    EXPECT_EQ (four.toString(), "4");
    EXPECT_TRUE (storage.getProperty (SettingID::cpu).isString());

    storage.setProperty (SettingID::safeRecord, true);
    auto flag = storage.getProperty (SettingID::safeRecord);
    EXPECT_TRUE (flag.isString());
    EXPECT_EQ (flag.toString(), "1");

    storage.setPropertyItem (SettingID::xtIndices, "A", 7);
    EXPECT_EQ (storage.getPropertyItem (SettingID::xtIndices, "A").toString(), "7");
    EXPECT_EQ (storage.getPropertiesFile().getValue ("xtIndices_A"), "7");
    EXPECT_EQ (storage.getProperty (SettingID::xtIndices, "none").toString(), "none");
    EXPECT_EQ (storage.getPropertiesFile().getValue ("XTINDICES_A", "absent"), "absent") << "keys keep their case";

    storage.removePropertyItem (SettingID::xtIndices, "A");
    EXPECT_EQ (storage.getPropertyItem (SettingID::xtIndices, "A", 0).toString(), "0");

    juce::XmlElement xml ("LIST");
    xml.setAttribute ("n", 3);
    storage.setXmlProperty (SettingID::projectList, xml);
    auto back = storage.getXmlProperty (SettingID::projectList);
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&xml, false));

    storage.setXmlPropertyItem (SettingID::audiosettings, "ALSA", xml);
    EXPECT_NE (storage.getXmlPropertyItem (SettingID::audiosettings, "ALSA"), nullptr);

    storage.setProperty (SettingID::customMidiControllers, "<not xml");
    EXPECT_EQ (storage.getXmlProperty (SettingID::customMidiControllers), nullptr);
    EXPECT_EQ (storage.getXmlProperty (SettingID::recentProjects), nullptr);

    storage.removeProperty (SettingID::safeRecord);
    EXPECT_EQ (storage.getProperty (SettingID::safeRecord).toString(), "");
}

TEST_F (PropertyStorageTests, SettingsFileOpensLazilyInThePreferencesFolder)
{
    ScopedConfigHome home (temp.getFolder());
    CapturingLogger logger;

    const auto prefs = temp.file (".config").getChildFile ("StorageTest");
    auto storage = std::make_unique<PropertyStorage> ("StorageTest");

    EXPECT_FALSE (prefs.exists()) << "the constructor opens nothing";
    EXPECT_EQ (storage->getAppPrefsFolder(), prefs);
    EXPECT_TRUE (prefs.isDirectory());
    EXPECT_EQ (storage->getAppCacheFolder(), prefs);
    EXPECT_TRUE (logger.messages.isEmpty());

    storage->setProperty (SettingID::renameMode, 2);
    auto& file = storage->getPropertiesFile();
    EXPECT_EQ (&storage->getPropertiesFile(), &file);
    EXPECT_EQ (file.getFile(), prefs.getChildFile ("Settings.xml"));
    EXPECT_EQ (logger.messages, juce::StringArray { "Settings file: " + prefs.getChildFile ("Settings.xml").getFullPathName() });

    storage.reset(); // a pending save is written when the storage goes

    auto xml = juce::parseXML (prefs.getChildFile ("Settings.xml"));
    ASSERT_NE (xml, nullptr);
    auto* value = xml->getChildByAttribute ("name", "renameMode");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("val"), "2");
}

TEST_F (PropertyStorageTests, FixedAnswersOfTheDefaultStorage)
{
    ScopedConfigHome home (temp.getFolder());
    PropertyStorage storage ("StorageTest");
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    EXPECT_EQ (storage.getApplicationName(), "StorageTest");
    EXPECT_EQ (storage.getApplicationVersion(), "Unknown");
    EXPECT_EQ (storage.getUserName(), juce::SystemStats::getLogonName());
    EXPECT_EQ (storage.getDefaultLoadSaveDirectory (7), documents);
    EXPECT_EQ (storage.getDefaultLoadSaveDirectory ("colourScheme"), documents);

    storage.setDefaultLoadSaveDirectory ("colourScheme", temp.getFolder());
    EXPECT_EQ (storage.getDefaultLoadSaveDirectory ("colourScheme"), documents);
}
