#pragma once

#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    /** The edit's global track: it shows the time signatures and key changes. */
    class TempoTrack : public Track
    {
    public:
        static constexpr const char* xmlTypeName = "TEMPOTRACK";

        TempoTrack (Edit&, const juce::ValueTree&);
        ~TempoTrack() override;

        bool isTempoTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

    private:
        JUCE_DECLARE_NON_COPYABLE (TempoTrack)
    };
} // namespace ostrel::engine
