#pragma once

#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>

namespace ostrel::engine
{
    /** The edit's track of marker clips. */
    class MarkerTrack : public ClipTrack
    {
    public:
        static constexpr const char* xmlTypeName = "MARKERTRACK";

        MarkerTrack (Edit&, const juce::ValueTree&);
        ~MarkerTrack() override;

        bool isMarkerTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

    private:
        JUCE_DECLARE_NON_COPYABLE (MarkerTrack)
    };
} // namespace ostrel::engine
