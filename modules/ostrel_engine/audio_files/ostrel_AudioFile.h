#pragma once

#include <cstdint>
#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Engine;

    /** An audio file as the engine refers to it: the file and the 64-bit hash of its full path,
        by which the engine's caches and jobs know it. A plain value; copying it is cheap. */
    class AudioFile
    {
    public:
        AudioFile (Engine&, const juce::File&);

        AudioFile (const AudioFile&) = default;
        AudioFile& operator= (const AudioFile&) = default;

        Engine& getEngine() const noexcept { return *engine; }
        const juce::File& getFile() const noexcept { return file; }
        std::int64_t getHash() const noexcept { return hash; }

        /** True for the empty file. */
        bool isNull() const noexcept { return file == juce::File(); }

        /** Same hash, so the same path. */
        bool operator== (const AudioFile& other) const noexcept { return hash == other.hash; }
        bool operator!= (const AudioFile& other) const noexcept { return hash != other.hash; }

        /** The file's length in seconds: its sample count over its sample rate, 0 when no format
            of the engine reads it. */
        double getLength() const;

        /** Deletes the file; true when it is gone. */
        bool deleteFile() const;

        /** Deletes each of the files; true when every one is gone. */
        static bool deleteFiles (Engine&, const juce::Array<juce::File>&);

    private:
        Engine* engine;
        juce::File file;
        std::int64_t hash = 0;
    };
} // namespace ostrel::engine
