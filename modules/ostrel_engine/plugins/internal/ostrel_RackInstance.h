#pragma once

#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/plugins/internal/ostrel_RackType.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    /** The plugin that places a rack type in a track's, clip's or the master's plugin list. It
        refers to its rack type by the id stored under "rackType", looked up once when it is
        made; the rack type is missing when the edit has none with that id (the id is kept, so
        saving keeps the reference).
    */
    class RackInstance : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "rack";

        explicit RackInstance (PluginCreationInfo);
        ~RackInstance() override;

        /** The rack type's name, or "Rack type missing!" (translated). */
        juce::String getName() const override;
        juce::String getPluginType() override { return xmlTypeName; }

        /** "Plugin Rack", translated. */
        juce::String getSelectableDescription() override { return TRANS ("Plugin Rack"); }

        /** The id stored under "rackType"; 0 when absent. */
        const EditItemID rackTypeID;

        /** The rack type played; null when it is missing. */
        const RackType::Ptr type;

    private:
        JUCE_DECLARE_NON_COPYABLE (RackInstance)
    };
} // namespace ostrel::engine
