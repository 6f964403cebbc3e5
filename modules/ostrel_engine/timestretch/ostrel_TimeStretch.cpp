#include "ostrel_TimeStretch.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <rubberband/RubberBandStretcher.h>

namespace ostrel::engine
{
    namespace
    {
        /** The stretch engine of every elastique mode, on Rubber Band in its real-time (streaming)
            form, so that ratios may change while it runs. The library's own buffers serve as
            the output queue: each step hands out at most one block of what it has ready.

            The silence the library puts before its output is taken away: the first step feeds
            it the padding it asks for and drops as many output frames as it says its start is
            delayed, so that output frame 0 matches input frame 0. */
        class RubberBandEngine : public TimeStretcher::Stretcher
        {
        public:
            RubberBandEngine (double sampleRate, int blockSize, int channels, int mode,
                              TimeStretcher::ElastiqueProOptions options)
                : samplesPerBlock (juce::jmax (1, blockSize))
                , numChannels (juce::jlimit (1, maxChannels, channels))
                , silence (numChannels, maxFramesNeeded)
                , discarded (numChannels, samplesPerBlock)
            {
                CRASH_TRACER;

                silence.clear();

                using RB = RubberBand::RubberBandStretcher;
                int flags = RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionPitchHighConsistency;
                const bool isProMode = (mode == TimeStretcher::elastiquePro || mode == TimeStretcher::elastiqueDirectPro);

                switch (mode)
                {
                    case TimeStretcher::elastiquePro:
                    case TimeStretcher::elastiqueDirectPro:
                        flags |= RB::OptionEngineFiner;
                        break;
                    case TimeStretcher::elastiqueMonophonic:
                        flags |= RB::OptionEngineFiner | RB::OptionWindowShort;
                        break;
                    case TimeStretcher::elastiqueMobile:
                    case TimeStretcher::elastiqueDirectMobile:
                        flags |= RB::OptionEngineFaster | RB::OptionWindowShort;
                        break;
                    default:
                        flags |= RB::OptionEngineFaster;
                        break;
                }

                if (isProMode && options.midSideStereo)
                    flags |= RB::OptionChannelsTogether;

                if (isProMode && options.preserveFormants)
                    flags |= RB::OptionFormantPreserved;

                try
                {
                    stretcher = std::make_unique<RB> ((size_t) juce::jmax (1.0, sampleRate), (size_t) numChannels, flags);
                    stretcher->setMaxProcessSize ((size_t) maxFramesNeeded);
                }
                catch (...)
                {
                    stretcher.reset();
                }

                if (stretcher == nullptr)
                    juce::Logger::writeToLog ("*** ERROR: " + juce::String ("Cannot create Elastique"));
            }

            bool isOk() const override { return stretcher != nullptr; }

            void reset() override
            {
                stretcher->reset();
                started = ended = finalised = false;
                framesToDrop = 0;
                expectedOutput = 0.0;
                producedOutput = 0;
                silenceFedAtEnd = 0;
            }

            bool setStretchAndPitch (float stretchRatio, float semitones) override
            {
                if (! std::isfinite (stretchRatio) || stretchRatio <= 0.0f || ! std::isfinite (semitones))
                    return false;

                stretcher->setTimeRatio ((double) stretchRatio);
                currentRatio = (double) stretchRatio;
                stretcher->setPitchScale (TimeStretcher::getPitchFactor (semitones));
                return true;
            }

            int getFramesNeeded() override
            {
                if (ended || getReadyFrames() >= samplesPerBlock)
                    return 0;

                const auto required = (int) stretcher->getSamplesRequired();

                // The library may say it needs nothing while it still has no block ready; feeding
                // it more is always safe and keeps the caller moving.
                return juce::jlimit (1, maxFramesNeeded, required > 0 ? required : 512);
            }

            int getMaxFramesNeeded() override { return maxFramesNeeded; }

            int processData (const float* const* in, int numFrames, float* const* out) override
            {
                CRASH_TRACER;

                if (ended)
                    return 0;

                start();
                expectedOutput += numFrames * currentRatio;

                for (int done = 0; done < numFrames;)
                {
                    const int num = juce::jmin (numFrames - done, maxFramesNeeded);
                    const float* offsetIn[maxChannels] = {};

                    for (int ch = 0; ch < numChannels; ++ch)
                        offsetIn[ch] = in[ch] + done;

                    stretcher->process (offsetIn, (size_t) num, false);
                    done += num;
                }

                return take (out, samplesPerBlock);
            }

            int flush (float* const* out) override
            {
                CRASH_TRACER;

                start();
                ended = true;

                // The library keeps back the last part of the input at the end of a stream, so
                // silence is fed after it until the output is as long as the input stretched.
                for (;;)
                {
                    const auto missing = (std::int64_t) std::llround (expectedOutput) - producedOutput;

                    if (missing <= 0)
                        return 0;

                    if (getReadyFrames() > 0)
                        return take (out, missing);

                    if (finalised)
                        return 0;

                    if (silenceFedAtEnd < maxSilenceAtEnd)
                    {
                        stretcher->process (silence.getArrayOfReadPointers(), (size_t) silenceBlock, false);
                        silenceFedAtEnd += silenceBlock;
                    }
                    else
                    {
                        stretcher->process (silence.getArrayOfReadPointers(), 0, true);
                        finalised = true;
                    }
                }
            }

        private:
            static constexpr int maxFramesNeeded = 16384;
            static constexpr int maxChannels = 8;
            static constexpr int silenceBlock = 512, maxSilenceAtEnd = 4 * maxFramesNeeded;

            const int samplesPerBlock, numChannels;
            std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
            juce::AudioBuffer<float> silence, discarded;
            bool started = false, ended = false, finalised = false;
            int framesToDrop = 0, silenceFedAtEnd = 0;
            double currentRatio = 1.0, expectedOutput = 0.0;
            std::int64_t producedOutput = 0;

            int getAvailable() const { return juce::jmax (0, stretcher->available()); }

            /** Output frames ready to hand out, after the start delay is dropped. */
            int getReadyFrames() const { return juce::jmax (0, getAvailable() - framesToDrop); }

            void start()
            {
                if (started)
                    return;

                started = true;
                framesToDrop = (int) stretcher->getStartDelay();

                for (int pad = (int) stretcher->getPreferredStartPad(); pad > 0;)
                {
                    const int num = juce::jmin (pad, maxFramesNeeded);
                    stretcher->process (silence.getArrayOfReadPointers(), (size_t) num, false);
                    pad -= num;
                }
            }

            /** Hands out at most one block, and at most the limit, of the ready output. */
            int take (float* const* out, std::int64_t limit)
            {
                while (framesToDrop > 0)
                {
                    const int num = juce::jmin (framesToDrop, getAvailable(), samplesPerBlock);

                    if (num <= 0)
                        return 0;

                    stretcher->retrieve (discarded.getArrayOfWritePointers(), (size_t) num);
                    framesToDrop -= num;
                }

                const int num = (int) juce::jmin ((std::int64_t) samplesPerBlock, (std::int64_t) getAvailable(), limit);

                if (num <= 0)
                    return 0;

                const auto got = (int) stretcher->retrieve (out, (size_t) num);
                producedOutput += got;
                return got;
            }
        };

        bool hasEngine (int mode)
        {
            return (mode >= TimeStretcher::elastiquePro && mode <= TimeStretcher::elastiqueMonophonic)
                   || (mode >= TimeStretcher::elastiqueDirectPro && mode <= TimeStretcher::elastiqueDirectMobile);
        }
    } // namespace

    //==============================================================================
    juce::String TimeStretcher::ElastiqueProOptions::toString() const
    {
        return "1/" + juce::String (midSideStereo ? 1 : 0) + "/" + juce::String (synchroniseStretchAndPitch ? 1 : 0) + "/" + juce::String (preserveFormants ? 1 : 0) + "/" + juce::String (envelopeOrder);
    }

    TimeStretcher::ElastiqueProOptions TimeStretcher::ElastiqueProOptions::fromString (const juce::String& text)
    {
        ElastiqueProOptions options;

        if (! text.startsWith ("1/"))
            return options;

        const auto parts = juce::StringArray::fromTokens (text, "/", {});

        if (parts.size() != 5)
            return options;

        options.midSideStereo = parts[1].getIntValue() != 0;
        options.synchroniseStretchAndPitch = parts[2].getIntValue() != 0;
        options.preserveFormants = parts[3].getIntValue() != 0;
        options.envelopeOrder = parts[4].getIntValue();
        return options;
    }

    //==============================================================================
    TimeStretcher::TimeStretcher() = default;
    TimeStretcher::~TimeStretcher() = default;

    void TimeStretcher::initialise (double sampleRate, int numSamplesPerBlock, int numChannels, Mode mode,
                                    ElastiqueProOptions options, bool /*realtime*/)
    {
        CRASH_TRACER;

        samplesPerBlock = numSamplesPerBlock;

        if (! hasEngine (mode))
            return;

        stretcher = std::make_unique<RubberBandEngine> (sampleRate, numSamplesPerBlock, numChannels, mode, options);

        if (! stretcher->isOk())
            stretcher.reset();
    }

    void TimeStretcher::reset()
    {
        if (stretcher != nullptr)
            stretcher->reset();
    }

    bool TimeStretcher::setStretchAndPitch (float stretchRatio, float semitones)
    {
        return stretcher != nullptr && stretcher->setStretchAndPitch (stretchRatio, semitones);
    }

    int TimeStretcher::getFramesNeeded()
    {
        return stretcher != nullptr ? stretcher->getFramesNeeded() : 0;
    }

    int TimeStretcher::getMaxFramesNeeded()
    {
        return stretcher != nullptr ? stretcher->getMaxFramesNeeded() : 0;
    }

    int TimeStretcher::processData (const float* const* inChannels, int numFrames, float* const* outChannels)
    {
        return stretcher != nullptr ? stretcher->processData (inChannels, numFrames, outChannels) : 0;
    }

    int TimeStretcher::flush (float* const* outChannels)
    {
        return stretcher != nullptr ? stretcher->flush (outChannels) : 0;
    }

    //==============================================================================
    juce::String TimeStretcher::getNameOfMode (int mode)
    {
        switch (mode)
        {
            case soundtouchNormal:         return "SoundTouch (Normal)";
            case soundtouchBetter:         return "SoundTouch (Better)";
            case melodyne:                 return "Melodyne";
            case elastiquePro:             return "Elastique (Pro)";
            case elastiqueEfficient:       return "Elastique (Efficient)";
            case elastiqueMobile:          return "Elastique (Mobile)";
            case elastiqueMonophonic:      return "Elastique (Monophonic)";
            case rubberbandMelodic:        return "RubberBand (Melodic)";
            case rubberbandPercussive:     return "RubberBand (Percussive)";
            case elastiqueDirectPro:       return "Elastique Direct (Pro)";
            case elastiqueDirectEfficient: return "Elastique Direct (Efficient)";
            case elastiqueDirectMobile:    return "Elastique Direct (Mobile)";
            default:                       return {};
        }
    }

    TimeStretcher::Mode TimeStretcher::getModeFromName (const juce::String& name)
    {
        for (auto mode : { elastiquePro, elastiqueEfficient, elastiqueMobile, elastiqueMonophonic,
                           elastiqueDirectPro, elastiqueDirectEfficient, elastiqueDirectMobile, melodyne })
            if (name == getNameOfMode (mode))
                return mode;

        return disabled;
    }

    int TimeStretcher::replaceUnavailableMode (int mode)
    {
        switch (mode)
        {
            case retiredMode1:
            case retiredMode2:
            case soundtouchNormal:
            case soundtouchBetter:
            case rubberbandMelodic:
            case rubberbandPercussive:
                return elastiquePro;
            default:
                return mode;
        }
    }

    double TimeStretcher::getPitchFactor (float semitones)
    {
        if (semitones == 0.0f)
            return 1.0;

        return juce::jlimit (0.25, 4.0, std::pow (std::pow (2.0, 1.0 / 12.0), (double) semitones));
    }
} // namespace ostrel::engine
