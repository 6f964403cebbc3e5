#include "ostrel_AudioSegmentList.h"

#include <cmath>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_LoopInfo.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManager.h>
#include <ostrel_engine/utilities/ostrel_AsyncFunctionUtils.h>

namespace ostrel::engine
{
    AudioSegmentList::AudioSegmentList (AudioClipBase& c)
        : clip (c)
    {
    }

    std::unique_ptr<AudioSegmentList> AudioSegmentList::create (AudioClipBase& clip, WarpTimeManager& manager,
                                                                const AudioFileInfo& info, const LoopInfo& loopInfo)
    {
        std::unique_ptr<AudioSegmentList> list (new AudioSegmentList (clip));

        const auto in = loopInfo.getInMarker();
        const auto out = loopInfo.getOutMarker() == -1 ? info.lengthInSamples : loopInfo.getOutMarker();

        if (out < in)
            return list;

        struct Piece
        {
            double start, end, sourceStart, sourceEnd;
        };

        // The markers belong to the message thread: the pieces and their source times are
        // worked out there.
        juce::Array<Piece> pieces;

        BlockingFunction ([&]
                          {
                              const auto& markers = manager.getMarkers();
                              const double first = markers.isEmpty() ? 0.0 : juce::jmax (0.0, markers.getFirst()->warpTime);
                              const auto range = core::TimeRange::between (core::TimePosition::fromSeconds (first),
                                                                           core::TimePosition::fromSeconds (juce::jmax (first, manager.getWarpEndMarkerTime())));

                              for (auto r : manager.splitRangeAtMarkers (range))
                              {
                                  const double r1 = r.getStart().inSeconds(), r2 = r.getEnd().inSeconds();
                                  pieces.add ({ r1, r2, manager.warpTime (r1), manager.warpTime (r2) });
                              }
                          })
            .triggerAndWaitForCallback();

        const double sampleRate = info.sampleRate;
        double t = pieces.isEmpty() ? 0.0 : pieces.getFirst().start;

        for (const auto& p : pieces)
        {
            const auto length = p.end - p.start;
            const auto sampleStart = in + (std::int64_t) std::llround (p.sourceStart * sampleRate);
            const auto sampleEnd = in + (std::int64_t) std::llround (p.sourceEnd * sampleRate);
            const auto outputSamples = length * sampleRate;

            Segment s;
            s.start = t;
            s.length = length;
            s.sampleStart = sampleStart;
            s.sampleLength = sampleEnd - sampleStart;
            s.stretchRatio = outputSamples > 0.0 ? (float) ((double) (juce::jmax (sampleStart, sampleEnd) - sampleStart) / outputSamples)
                                                 : 1.0f;
            list->segments.add (s);
            t += length;
        }

        list->crossfadeTime = 0.01;
        list->addCrossfades();
        list->relativeTime = true;
        return list;
    }

    void AudioSegmentList::addCrossfades()
    {
        for (int i = 0; i < segments.size(); ++i)
        {
            auto& s = segments.getReference (i);

            if (i < segments.size() - 1 && std::abs (segments.getReference (i + 1).start - s.getEnd()) < 0.0001)
            {
                const auto oldLength = s.length;
                s.fadeOut = true;
                s.length = oldLength + crossfadeTime;

                if (oldLength > 0.0)
                    s.sampleLength = (std::int64_t) ((double) s.sampleLength / (oldLength / s.length) + 0.5);

                s.followedBySilence = false;
            }
            else
            {
                s.followedBySilence = true;
            }

            if (i > 0 && segments.getReference (i - 1).fadeOut)
                s.fadeIn = true;
        }
    }
} // namespace ostrel::engine
