#pragma once

#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    /** A lane nested under another track that shows the automation curve of one parameter. */
    class AutomationTrack : public Track
    {
    public:
        static constexpr const char* xmlTypeName = "AUTOMATIONTRACK";

        AutomationTrack (Edit&, const juce::ValueTree&);
        ~AutomationTrack() override;

        bool isAutomationTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

    private:
        JUCE_DECLARE_NON_COPYABLE (AutomationTrack)
    };
} // namespace ostrel::engine
