#pragma once

#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/plugins/ostrel_PluginManager.h>
#include <zephlan_test_support/MessageLoop.h>

namespace ostrel::engine::test
{
    /** A plugin type that counts the edit-wide notices it hears. */
    class NoticeCountingPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "noticeCounter";

        explicit NoticeCountingPlugin (PluginCreationInfo info)
            : Plugin (info)
        {
        }

        ~NoticeCountingPlugin() override { notifyListenersOfDeletion(); }

        juce::String getName() const override { return state.getProperty ("name").toString(); }
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return getName(); }

        void followMirroredPlugin (Plugin& changed) override { mirrored.add (&changed); }
        void initialiseFully() override { ++fullInitialisations; }
        void sourceMediaChanged() override { ++sourceMediaNotices; }

        juce::Array<Plugin*> mirrored;
        int fullInitialisations = 0, sourceMediaNotices = 0;
    };

    /** An engine that knows the counting plugin, and edits made from XML text. */
    class EditServicesFixture : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<NoticeCountingPlugin>>());
        }

        void TearDown() override
        {
            edit.reset();
            engine.reset();
            EngineFixture::TearDown();
        }

        Edit& loadEdit (const juce::String& xml, ProjectItemID id = {})
        {
            auto state = juce::ValueTree::fromXml (xml);
            EXPECT_TRUE (state.isValid()) << xml;
            edit = std::make_unique<Edit> (Edit::Options { *engine, state, id, Edit::forEditing, nullptr });
            return *edit;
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

        NoticeCountingPlugin* plugin (const juce::String& name) const
        {
            for (auto* p : getAllPlugins (*edit, true))
                if (p->getName() == name)
                    return dynamic_cast<NoticeCountingPlugin*> (p);

            return nullptr;
        }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
    };
} // namespace ostrel::engine::test
