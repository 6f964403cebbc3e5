#pragma once

#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/model/tracks/ostrel_TrackList.h>
#include <ostrel_engine/plugins/ostrel_PluginManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <zephlan_test_support/MessageLoop.h>

namespace ostrel::engine::test
{
    /** A plugin type of the tests: counts the track-detail notices it gets and remembers the
        traced scopes that were open while it was made. Its parameters are named by the
        element's "params" text, separated by ",". */
    class TestPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "testPlugin";

        explicit TestPlugin (PluginCreationInfo info)
            : Plugin (info)
        {
            juce::MemoryOutputStream trace;
            CrashTracer::dumpThread (trace, juce::Thread::getCurrentThreadId());
            tracedScopesAtCreation = trace.toString();

            for (auto& id : juce::StringArray::fromTokens (state.getProperty ("params").toString(), ",", {}))
                addParam (id, id, { 0.0f, 1.0f });
        }

        ~TestPlugin() override { notifyListenersOfDeletion(); }

        juce::String getName() const override { return state.getProperty ("name").toString(); }
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return "Test Plugin"; }
        void sendTrackDetails() override { ++trackDetailNotices; }

        int trackDetailNotices = 0;
        juce::String tracedScopesAtCreation;
    };

    /** Counts the change notices of one selectable. */
    struct ChangeCounter : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override { ++changes; }
        void selectableObjectAboutToBeDeleted (Selectable*) override {}
        int changes = 0;
    };

    class TracksFixture : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TestPlugin>>());
        }

        void TearDown() override
        {
            engine.reset();
            EngineFixture::TearDown();
        }

        /** An edit loaded from the XML text of its root element. */
        std::unique_ptr<Edit> loadEdit (const juce::String& xml, Edit::LoadStatus* status = nullptr)
        {
            auto state = juce::ValueTree::fromXml (xml);
            EXPECT_TRUE (state.isValid()) << xml;
            return std::make_unique<Edit> (Edit::Options { *engine, state, {}, Edit::forEditing, status });
        }

        /** The element whose "name" is the text, anywhere in the tree. */
        static juce::ValueTree findNamed (const juce::ValueTree& root, const juce::String& name)
        {
            if (root.getProperty ("name").toString() == name)
                return root;

            for (const auto& child : root)
                if (auto found = findNamed (child, name); found.isValid())
                    return found;

            return {};
        }

        /** The track of the element named by the text. */
        static Track* track (const Edit& edit, const juce::String& name)
        {
            return findTrackForState (edit, findNamed (edit.state, name));
        }

        static TestPlugin* testPlugin (Track& t, int index = 0)
        {
            return dynamic_cast<TestPlugin*> (t.getAllPlugins()[index].get());
        }

        /** The element types of the root's children, joined by spaces. */
        static juce::String childTypes (const juce::ValueTree& v)
        {
            juce::StringArray types;

            for (const auto& child : v)
                types.add (child.getType().toString() + (child.hasProperty ("name") ? ":" + child.getProperty ("name").toString() : juce::String()));

            return types.joinIntoString (" ");
        }

        std::unique_ptr<Engine> engine;
    };
} // namespace ostrel::engine::test
