#pragma once

#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>

namespace ostrel::engine
{
    /** The edit's track of arranger clips, which name the sections of the song. */
    class ArrangerTrack : public ClipTrack
    {
    public:
        static constexpr const char* xmlTypeName = "ARRANGERTRACK";

        ArrangerTrack (Edit&, const juce::ValueTree&);
        ~ArrangerTrack() override;

        bool isArrangerTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

    private:
        JUCE_DECLARE_NON_COPYABLE (ArrangerTrack)
    };
} // namespace ostrel::engine
