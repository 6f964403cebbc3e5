#include "ostrel_RackInstance.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/plugins/internal/ostrel_RackTypeList.h>

namespace ostrel::engine
{
    RackInstance::RackInstance (PluginCreationInfo info)
        : Plugin (info)
        , rackTypeID (EditItemID::fromVar (state.getProperty ("rackType")))
        , type (edit.getRackList().getRackTypeForID (rackTypeID))
    {
    }

    RackInstance::~RackInstance()
    {
        notifyListenersOfDeletion();
    }

    juce::String RackInstance::getName() const
    {
        if (type == nullptr)
            return TRANS ("Rack type missing!");

        return type->getName();
    }
} // namespace ostrel::engine
