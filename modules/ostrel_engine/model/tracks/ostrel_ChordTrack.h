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

    private:
        JUCE_DECLARE_NON_COPYABLE (ChordTrack)
    };
} // namespace ostrel::engine
