#pragma once

#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    /** The track that carries the edit's master plugins. */
    class MasterTrack : public Track
    {
    public:
        static constexpr const char* xmlTypeName = "MASTERTRACK";

        MasterTrack (Edit&, const juce::ValueTree&);
        ~MasterTrack() override;

        bool isMasterTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

        /** Initialises the track, then shows the edit's master plugins in its plugin list. */
        void initialise() override;

    private:
        JUCE_DECLARE_NON_COPYABLE (MasterTrack)
    };
} // namespace ostrel::engine
