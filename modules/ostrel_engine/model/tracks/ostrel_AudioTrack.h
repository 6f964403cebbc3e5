#pragma once

#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>

namespace ostrel::engine
{
    class TrackOutput;

    /** An ordinary track: holds clips and a chain of plugins. */
    class AudioTrack : public ClipTrack
    {
    public:
        static constexpr const char* xmlTypeName = "TRACK";

        AudioTrack (Edit&, const juce::ValueTree&);
        ~AudioTrack() override;

        bool isAudioTrack() const override { return true; }
        juce::String getName() const override;
        juce::String getSelectableDescription() override;
        bool canContainPlugin (Plugin*) const override;

        /** "Track", a space and the audio-track number. */
        juce::String getNameWithNumber() const;

        /** 1 plus the number of audio tracks met before this one in a depth-first walk. */
        int getAudioTrackNumber() const;

        /** Removes a stored name that looks like a default numbered name. */
        void sanityCheckName() override;

        /** Where the track's signal goes. */
        TrackOutput& getOutput() const noexcept { return *trackOutput; }

    private:
        std::unique_ptr<TrackOutput> trackOutput;

        JUCE_DECLARE_NON_COPYABLE (AudioTrack)
    };
} // namespace ostrel::engine
