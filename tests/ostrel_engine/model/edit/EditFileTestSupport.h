#pragma once

#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <zephlan_test_support/MessageLoop.h>

#include <vector>

namespace ostrel::engine::test
{
    /** One item record of a project file. */
    struct ItemRecord
    {
        int itemID;
        juce::String name, type, description, path;
        double length = 0.0;
    };

    /** Writes a project file with its item records and index. */
    inline void writeProjectWithItems (const juce::File& file, int projectId, const std::vector<ItemRecord>& items)
    {
        juce::MemoryOutputStream out;
        out.write ("ZQ01", 4);
        out.writeInt (projectId);
        out.writeInt (0); // index offset, filled in below
        out.writeInt (0); // search index offset
        out.writeInt (0); // no properties

        std::vector<int> offsets;

        for (auto& item : items)
        {
            offsets.push_back ((int) out.getPosition());

            for (auto* s : { &item.name, &item.type, &item.description, &item.path })
                out.write (s->toRawUTF8(), s->getNumBytesAsUTF8() + 1);

            out.writeDouble (item.length);
        }

        const auto indexOffset = (int) out.getPosition();
        out.writeInt ((int) items.size());

        for (size_t i = 0; i < items.size(); ++i)
        {
            out.writeInt (items[i].itemID);
            out.writeInt (offsets[i]);
        }

        const auto searchIndexOffset = (int) out.getPosition();
        out.writeInt (0);

        out.setPosition (8);
        out.writeInt (indexOffset);
        out.writeInt (searchIndexOffset);

        file.getParentDirectory().createDirectory();
        file.replaceWithData (out.getData(), out.getDataSize());
    }

    /** Answers the alerts as told and remembers each one as "title|message|button|button...". */
    class ScriptedUIBehaviour : public UIBehaviour
    {
    public:
        bool showOkCancelAlertBox (const juce::String& title, const juce::String& message, const juce::String& ok, const juce::String& cancel) override
        {
            questions.add (title + "|" + message + "|" + ok + "|" + cancel);
            return okCancelAnswer;
        }

        int showYesNoCancelAlertBox (const juce::String& title, const juce::String& message, const juce::String& yes, const juce::String& no, const juce::String& cancel) override
        {
            questions.add (title + "|" + message + "|" + yes + "|" + no + "|" + cancel);
            return yesNoCancelAnswer;
        }

        juce::StringArray questions;
        bool okCancelAnswer = false;
        int yesNoCancelAnswer = 0;
    };

    class RecordingEngineBehaviour : public TestEngineBehaviour
    {
    public:
        void editFileWritten (Edit&, juce::File f) override
        {
            filesWritten.add (f);

            if (onEditFileWritten)
                onEditFileWritten (f);
        }

        juce::Array<juce::File> filesWritten;
        std::function<void (const juce::File&)> onEditFileWritten;
    };

    /** Collects the lines written to the log while it exists. */
    struct LogCollector : public juce::Logger
    {
        LogCollector() { juce::Logger::setCurrentLogger (this); }
        ~LogCollector() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override { lines.add (message); }

        juce::StringArray lines;
    };

    /** An engine with scripted alerts, and one project (number 0x51) listed in its settings. */
    class EditFileFixture : public EngineFixture
    {
    protected:
        static constexpr int projectNumber = 0x51;

        void SetUp() override
        {
            EngineFixture::SetUp();
            projectFile = temp.file ("project/project.ostrel");
        }

        void TearDown() override
        {
            engine.reset();
            zephlan::test::runMessageLoopFor (20);
            EngineFixture::TearDown();
        }

        /** Lists the project file (written or not) and makes the engine. */
        void makeEngineWithProject (const std::vector<ItemRecord>& items = {})
        {
            if (! items.empty())
                writeProjectWithItems (projectFile, projectNumber, items);

            {
                TestPropertyStorage storage (temp.file ("prefs"));
                juce::ValueTree root ("ROOT"), active ("ACTIVE");
                root.addChild (active, -1, nullptr);
                root.addChild (juce::ValueTree ("LIBRARY"), -1, nullptr);
                active.addChild (juce::ValueTree ("PROJECT", { { "file", projectFile.getFullPathName() } }), -1, nullptr);
                storage.setXmlProperty (SettingID::projectList, *root.createXml());
            }

            auto uiBehaviour = std::make_unique<ScriptedUIBehaviour>();
            auto engineBehaviour = std::make_unique<RecordingEngineBehaviour>();
            ui = uiBehaviour.get();
            behaviour = engineBehaviour.get();

            engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")),
                                               std::move (uiBehaviour),
                                               std::move (engineBehaviour));
        }

        /** A project edit item whose file, in the project folder, holds the XML. */
        ItemRecord writeProjectEdit (int itemID, const juce::String& fileName, const juce::String& xml, double length = 0.0)
        {
            projectFile.getParentDirectory().createDirectory();
            projectFile.getSiblingFile (fileName).replaceWithText (xml);
            return { itemID, fileName.upToLastOccurrenceOf (".", false, false), "edit", "An edit", fileName, length };
        }

        ProjectItemID idOf (int itemID) const { return ProjectItemID (projectNumber, itemID); }

        static juce::String read (const juce::File& f) { return f.loadFileAsString(); }

        std::unique_ptr<Engine> engine;
        ScriptedUIBehaviour* ui = nullptr;
        RecordingEngineBehaviour* behaviour = nullptr;
        juce::File projectFile;
    };
} // namespace ostrel::engine::test
