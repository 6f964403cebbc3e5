// The stretched rendering of an audio clip's proxy, block by block through its segments.

#include <juce_audio_formats/juce_audio_formats.h>
#include <ostrel_engine/audio_files/ostrel_AudioFileWriter.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/clips/ostrel_AudioSegmentList.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        constexpr int renderBlockSize = 1024;

        /** Renders one segment: reads its run of source samples (wrapping inside it when another
            segment follows) through its own time-stretcher, and fades its output in and out. */
        class StretchSegment
        {
        public:
            StretchSegment (Engine& engine, const AudioFile& source, const AudioFileInfo& info,
                            const AudioClipBase::ProxyRenderingInfo& renderingInfo, double sampleRate,
                            const AudioSegmentList::Segment& s)
                : segment (s)
                , crossfadeSamples ((int) std::lround (renderingInfo.audioSegmentList->crossfadeTime * sampleRate))
                , numChannels (juce::jlimit (1, 8, info.numChannels))
                , outputBuffer (numChannels, blockSize)
            {
                CRASH_TRACER;

                reader.reset (engine.getAudioFileFormatManager().getReadFormatManager().createReaderFor (source.getFile()));

                if (reader == nullptr)
                    return;

                if (! segment.followedBySilence)
                {
                    loopStart = segment.sampleStart;
                    loopEnd = segment.sampleStart + juce::jmax ((std::int64_t) 0, segment.sampleLength);
                }

                readPosition = segment.sampleStart;

                if (loopEnd > loopStart)
                    readPosition = loopStart + juce::negativeAwareModulo (readPosition - loopStart, loopEnd - loopStart);

                stretcher.initialise (sampleRate, blockSize, numChannels, renderingInfo.mode, renderingInfo.options, false);

                const float ratio = segment.stretchRatio > 0.0f ? segment.stretchRatio : 1.0f;
                stretcher.setStretchAndPitch (1.0f / ratio, segment.transpose);
            }

            /** False when the segment can give nothing: no reader or no stretch engine. */
            bool canRender() const { return reader != nullptr && stretcher.isInitialised(); }

            /** Adds the segment's share of the block covering [t, t + blockDuration) into the buffer. */
            void addInto (juce::AudioBuffer<float>& buffer, double t, double blockDuration)
            {
                const double s = segment.start, end = segment.getEnd();

                if (end <= t || s >= t + blockDuration)
                    return;

                int w = blockSize;

                if (end < t + blockDuration)
                    w = juce::jmax (0, (int) ((end - t) * blockSize / blockDuration));

                int b = 0;

                if (s > t)
                    b = juce::jlimit (0, w, (int) ((s - t) * w / blockDuration));

                w -= b;

                for (int emptyBlocks = 0; w > 0;)
                {
                    if (readyPosition >= readySamples)
                    {
                        fillNextBlock();
                        renderFades (readySamples);
                        outputPosition += readySamples;

                        // An engine that keeps giving nothing must not hang the render.
                        if (readySamples == 0 && ++emptyBlocks > 64)
                            return;

                        continue;
                    }

                    const int num = juce::jmin (readySamples - readyPosition, w);

                    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                        buffer.addFrom (ch, b, outputBuffer, juce::jmin (ch, numChannels - 1), readyPosition, num);

                    readyPosition += num;
                    b += num;
                    w -= num;
                }
            }

        private:
            static constexpr int blockSize = renderBlockSize;

            const AudioSegmentList::Segment& segment;
            TimeStretcher stretcher;
            std::unique_ptr<juce::AudioFormatReader> reader;
            int readyPosition = 0, readySamples = 0;
            std::int64_t outputPosition = 0;
            const int crossfadeSamples, numChannels;
            juce::AudioBuffer<float> outputBuffer;
            std::int64_t readPosition = 0, loopStart = 0, loopEnd = 0;

            void fillNextBlock()
            {
                const int needed = stretcher.getFramesNeeded();

                if (needed < 0)
                {
                    readySamples = stretcher.flush (outputBuffer.getArrayOfWritePointers());
                }
                else
                {
                    juce::AudioBuffer<float> input (numChannels, juce::jmax (1, needed));
                    input.clear();

                    if (needed > 0)
                        read (input, needed);

                    readySamples = stretcher.processData (input.getArrayOfReadPointers(), needed, outputBuffer.getArrayOfWritePointers());
                }

                readyPosition = 0;
            }

            /** Reads from the read position on, wrapping inside the loop range when there is one. */
            void read (juce::AudioBuffer<float>& input, int numFrames)
            {
                for (int done = 0; done < numFrames;)
                {
                    int num = numFrames - done;

                    if (loopEnd > loopStart)
                        num = (int) juce::jmin ((std::int64_t) num, loopEnd - readPosition);

                    reader->read (&input, done, num, readPosition, true, true);

                    if (reader->numChannels == 1)
                        for (int ch = 1; ch < numChannels; ++ch)
                            input.copyFrom (ch, done, input, 0, done, num);

                    done += num;
                    readPosition += num;

                    if (loopEnd > loopStart && readPosition >= loopEnd)
                        readPosition = loopStart;
                }
            }

            void renderFades (int numSamples)
            {
                if (numSamples <= 0)
                    return;

                const auto p = outputPosition;

                if (segment.fadeIn && p < crossfadeSamples)
                    applyRamp (0, crossfadeSamples, true, p, numSamples);

                if (segment.fadeOut)
                {
                    const float ratio = segment.stretchRatio > 0.0f ? segment.stretchRatio : 1.0f;
                    const auto outputLength = (std::int64_t) ((double) juce::jmax ((std::int64_t) 0, segment.sampleLength) / ratio);
                    const auto fadeStart = outputLength - crossfadeSamples;

                    if (fadeStart < p + numSamples)
                        applyRamp (fadeStart, outputLength + 2, false, p, numSamples);
                }
            }

            /** Applies the part inside this block [p, p + m) of a gain ramp over [a, z). */
            void applyRamp (std::int64_t a, std::int64_t z, bool rising, std::int64_t p, int m)
            {
                const auto first = juce::jmax (a, p), last = juce::jmin (z, p + m);

                if (last <= first || z <= a)
                    return;

                auto gainAt = [&] (std::int64_t x)
                {
                    const auto g = (float) ((double) (x - a) / (double) (z - a));
                    return rising ? g : 1.0f - g;
                };

                for (int ch = 0; ch < numChannels; ++ch)
                    outputBuffer.applyGainRamp (ch, (int) (first - p), (int) (last - first), gainAt (first), gainAt (last));
            }

            JUCE_DECLARE_NON_COPYABLE (StretchSegment)
        };
    } // namespace

    AudioClipBase::ProxyRenderingInfo::ProxyRenderingInfo() = default;
    AudioClipBase::ProxyRenderingInfo::~ProxyRenderingInfo() = default;

    bool AudioClipBase::ProxyRenderingInfo::render (Engine& engine, const AudioFile& source, AudioFileWriter& writer,
                                                    juce::ThreadPoolJob* jobToCheck, std::atomic<float>& progress) const
    {
        CRASH_TRACER;

        if (audioSegmentList == nullptr || audioSegmentList->segments.isEmpty())
            return false;

        const auto info = source.getInfo();

        if (source.getHash() == 0 || info.sampleRate <= 0.0)
            return false;

        const double sampleRate = info.sampleRate;

        juce::OwnedArray<StretchSegment> stretchSegments;

        for (const auto& segment : audioSegmentList->segments)
            stretchSegments.add (new StretchSegment (engine, source, info, *this, sampleRate, segment));

        juce::AudioBuffer<float> buffer (juce::jmax (1, info.numChannels), renderBlockSize);

        const double blockDuration = renderBlockSize / sampleRate;
        const auto numBlocks = 1 + (std::int64_t) (clipTime.getLength().inSeconds() * sampleRate / renderBlockSize);

        for (std::int64_t block = 0; block < numBlocks; ++block)
        {
            if (jobToCheck != nullptr && jobToCheck->shouldExit())
                return false;

            buffer.clear();
            const double t = (double) block * blockDuration;

            for (auto* segment : stretchSegments)
                if (segment->canRender())
                    segment->addInto (buffer, t, blockDuration);

            if (! writer.appendBuffer (buffer, juce::jmin (buffer.getNumSamples(), renderBlockSize)))
                return false;

            progress = (float) ((double) block / (double) numBlocks);
        }

        return true;
    }
} // namespace ostrel::engine
