#include "ostrel_AutomationTrack.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>

namespace ostrel::engine
{
    AutomationTrack::AutomationTrack (Edit& e, const juce::ValueTree& v)
        : Track (e, v, false)
    {
    }

    AutomationTrack::~AutomationTrack()
    {
        notifyListenersOfDeletion();
    }

    juce::String AutomationTrack::getName() const
    {
        if (auto* param = getShownAutomationParameter())
            return param->getOwnerQualifiedName();

        return {};
    }

    juce::String AutomationTrack::getSelectableDescription()
    {
        auto description = TRANS ("Automation");
        auto name = getName();

        if (name.isNotEmpty())
            description << " - \"" << name << "\"";

        return description;
    }

    bool AutomationTrack::canContainPlugin (Plugin*) const { return false; }
} // namespace ostrel::engine
