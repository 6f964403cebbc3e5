#pragma once

#include <gtest/gtest.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>
#include <zephlan_test_support/TemporaryFolder.h>

#include <string>
#include <vector>

namespace ostrel::engine::test
{
    /** What the engine and the host objects of a test did, in order. */
    inline std::vector<std::string>& eventLog()
    {
        static std::vector<std::string> log;
        return log;
    }

    inline void logEvent (const std::string& e) { eventLog().push_back (e); }

    /** Position of the first entry equal to `e`, or -1. */
    inline int indexOfEvent (const std::string& e)
    {
        auto& log = eventLog();

        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == e)
                return (int) i;

        return -1;
    }

    /** A property storage whose preferences folder is a test folder. It logs what it is asked for. */
    class TestPropertyStorage : public PropertyStorage
    {
    public:
        explicit TestPropertyStorage (const juce::File& folder)
            : PropertyStorage ("ZephlanTests")
            , prefsFolder (folder)
        {
        }

        ~TestPropertyStorage() override { logEvent ("storage destroyed"); }

        juce::File getAppPrefsFolder() override
        {
            prefsFolder.createDirectory();
            return prefsFolder;
        }

        juce::var getProperty (SettingID s, const juce::var& d) override
        {
            logEvent ("get " + getSettingKey (s).toStdString());
            return PropertyStorage::getProperty (s, d);
        }

        std::unique_ptr<juce::XmlElement> getXmlProperty (SettingID s) override
        {
            logEvent ("get " + getSettingKey (s).toStdString());
            return PropertyStorage::getXmlProperty (s);
        }

        void setXmlProperty (SettingID s, const juce::XmlElement& xml) override
        {
            logEvent ("set " + getSettingKey (s).toStdString());
            PropertyStorage::setXmlProperty (s, xml);
        }

        juce::File prefsFolder;
    };

    /** The default policies, except that no device is opened unless asked; logs what it is asked. */
    class TestEngineBehaviour : public EngineBehaviour
    {
    public:
        ~TestEngineBehaviour() override { logEvent ("engine behaviour destroyed"); }

        bool initialiseDevicesOnStartup() override { return openDevices; }
        bool includeSystemAudioDeviceTypes() override { return false; }
        bool openAudioInputsByDefault() override { return openInputs; }

        ControlSurfaceSet getControlSurfacesToCreate() override
        {
            logEvent ("getControlSurfacesToCreate");
            return EngineBehaviour::getControlSurfacesToCreate();
        }

        bool openDevices = false, openInputs = true;
    };

    class TestUIBehaviour : public UIBehaviour
    {
    public:
        ~TestUIBehaviour() override { logEvent ("ui behaviour destroyed"); }
    };

    /** Makes engines whose settings and temporary files live in a test folder. */
    class EngineFixture : public zephlan::test::TemporaryFolderFixture
    {
    protected:
        void SetUp() override { eventLog().clear(); }

        void TearDown() override
        {
            Engine::stepObserver = nullptr;
            eventLog().clear();
        }

        std::unique_ptr<Engine> makeEngine (std::unique_ptr<TestEngineBehaviour> behaviour = std::make_unique<TestEngineBehaviour>(),
                                            const juce::String& folderName = "prefs")
        {
            return std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file (folderName)),
                                             std::make_unique<TestUIBehaviour>(),
                                             std::move (behaviour));
        }

        static void recordSteps()
        {
            Engine::stepObserver = [] (const char* step)
            { logEvent (step); };
        }
    };

    /** A fixture with one engine for each test, made before it and gone after it. */
    class EngineOwningFixture : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
        }

        void TearDown() override
        {
            engine.reset();
            EngineFixture::TearDown();
        }

        std::unique_ptr<Engine> engine;
    };
} // namespace ostrel::engine::test
