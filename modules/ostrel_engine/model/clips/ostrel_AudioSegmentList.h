#pragma once

#include <cstdint>
#include <juce_core/juce_core.h>
#include <memory>

namespace ostrel::engine
{
    class AudioClipBase;
    class AudioFileInfo;
    class LoopInfo;
    class WarpTimeManager;

    /** An audio clip cut into segments: stretches of time, each played from one run of source
        samples at one speed and one transposition. Neighbouring segments that join overlap by a
        short crossfade.
    */
    class AudioSegmentList
    {
    public:
        struct Segment
        {
            double start = 0.0, length = 0.0; ///< seconds
            std::int64_t sampleStart = 0, sampleLength = 0;
            float stretchRatio = 1.0f; ///< source samples per output sample, at the source rate
            float transpose = 0.0f;    ///< semitones
            bool fadeIn = false, fadeOut = false, followedBySilence = false;

            double getEnd() const noexcept { return start + length; }
        };

        /** The clip's source as shaped by its warp markers: one segment between each pair of
            neighbouring markers, up to the warp end marker, with times relative to the first
            marker, joined by crossfades of 0.01 s. The markers are read on the message thread
            (a job thread waits for it). Empty when the loop's out marker lies before its in marker. */
        static std::unique_ptr<AudioSegmentList> create (AudioClipBase&, WarpTimeManager&, const AudioFileInfo&, const LoopInfo&);

        AudioClipBase& clip;

        /** Sorted by start. */
        juce::Array<Segment> segments;

        double crossfadeTime = 0.0;
        bool relativeTime = false;

    private:
        explicit AudioSegmentList (AudioClipBase&);

        /** Lengthens each segment that another follows directly by the crossfade time and fades
            the two into each other. */
        void addCrossfades();

        JUCE_DECLARE_NON_COPYABLE (AudioSegmentList)
    };
} // namespace ostrel::engine
