#pragma once

#include <atomic>
#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
    class AudioFormat;
    class AudioFormatReader;
    class ThreadPoolJob;
}

namespace ostrel::engine
{
    class Engine;

    /** File-level audio operations that belong to no single class. */
    namespace AudioFileUtils
    {
        /** A reader of the file from the first of the engine's read formats, in the order they
            were registered, that takes the file and opens it; that format is returned through
            `format`. Null (and a null format) when none does. */
        std::unique_ptr<juce::AudioFormatReader> createReaderAndFormat (Engine&, const juce::File&, juce::AudioFormat*& format);

        /** Writes a reversed copy of the source's audio into the destination as WAV, with the
            source's channels and rate and at least 16 bits, updating progress as it goes.
            A compressed source is first decoded into a temporary WAV beside it when
            allowWavIntermediate is set. False when reading or writing fails or the job is asked
            to stop; a failure may leave a partial destination. */
        bool reverse (Engine&, const juce::File& source, const juce::File& destination,
                      std::atomic<float>& progress, juce::ThreadPoolJob* jobToCheck,
                      bool allowWavIntermediate);
    } // namespace AudioFileUtils
} // namespace ostrel::engine
