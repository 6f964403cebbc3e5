#pragma once

#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>

namespace ostrel::engine
{
    /** The edit's track of chord clips. */
    class ChordTrack : public ClipTrack
    {
    public:
        static constexpr const char* xmlTypeName = "CHORDTRACK";

        ChordTrack (Edit&, const juce::ValueTree&);
        ~ChordTrack() override;

        bool isChordTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

        /** A warning to show when two of the track's chord clips overlap by more than a
            tolerance (half the later clip's length, at most 0.0001 s); empty otherwise. */
        juce::String getOverlapWarning() const;

    private:
        JUCE_DECLARE_NON_COPYABLE (ChordTrack)
    };
} // namespace ostrel::engine
