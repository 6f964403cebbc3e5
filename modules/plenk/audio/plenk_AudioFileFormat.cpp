#include <plenk/audio/plenk_AudioFileFormat.h>

#include <plenk/audio/plenk_FLACAudioFileFormat.h>
#include <plenk/audio/plenk_MP3AudioFileFormat.h>
#include <plenk/audio/plenk_OggAudioFileFormat.h>
#include <plenk/audio/plenk_WAVAudioFileFormat.h>

#include <cmath>
#include <istream>
#include <stdexcept>

namespace plenk::audio
{
    uint32_t getBytesPerSample (BitDepth depth) noexcept
    {
        switch (depth)
        {
            case BitDepth::int8:
                return 1;
            case BitDepth::int16:
                return 2;
            case BitDepth::int24:
                return 3;
            case BitDepth::int32:
            case BitDepth::float32:
                return 4;
            case BitDepth::float64:
                return 8;
            case BitDepth::none:
            default:
                return 0;
        }
    }

    BitDepth getIntegerBitDepth (uint32_t bitsPerSample) noexcept
    {
        switch (bitsPerSample)
        {
            case 8:
                return BitDepth::int8;
            case 16:
                return BitDepth::int16;
            case 24:
                return BitDepth::int24;
            case 32:
                return BitDepth::int32;
            default:
                return BitDepth::none;
        }
    }

    //==============================================================================
    void AudioFileFormatList::addDefaultFormats()
    {
        addFormat (std::make_unique<OggAudioFileFormat>());
        addFormat (std::make_unique<MP3AudioFileFormat>());
        addFormat (std::make_unique<FLACAudioFileFormat>());
        addFormat (std::make_unique<WAVAudioFileFormat>());
    }

    void AudioFileFormatList::addFormat (std::unique_ptr<AudioFileFormat> format)
    {
        if (format != nullptr)
            formats.push_back (std::move (format));
    }

    std::unique_ptr<AudioFileReader> AudioFileFormatList::createReader (std::shared_ptr<std::istream> stream) const
    {
        if (stream == nullptr)
            return {};

        try
        {
            const auto exceptionMask = stream->exceptions();
            const auto startPosition = stream->tellg();

            for (auto& format : formats)
            {
                if (auto reader = format->createReader (stream))
                    return reader;

                // A refusing format may leave the stream failed or throwing: give the
                // next one the stream as it was handed to us.
                stream->clear();
                stream->exceptions (exceptionMask);
                stream->seekg (startPosition);
            }
        }
        catch (...)
        {
        }

        return {};
    }

    //==============================================================================
    AudioFileData loadFileContent (AudioFileReader& reader, double targetSampleRate)
    {
        const auto& properties = reader.getProperties();

        if (! (properties.sampleRate > 0))
            throw std::runtime_error ("Cannot open file");

        if (properties.numFrames > maxLoadableFrames)
            throw std::runtime_error ("File is too long");

        if (properties.numChannels > maxLoadableChannels)
            throw std::runtime_error ("File contains too many channels");

        AudioFileData result;

        if (properties.numFrames == 0)
            return result;

        const auto numChannels = properties.numChannels;
        const auto numFrames = static_cast<uint32_t> (properties.numFrames);

        result.frames = buffer::ChannelBuffer<float> (numChannels, numFrames);

        if (! reader.readFrames (0, result.frames.getView()))
            throw std::runtime_error ("Failed to read from file");

        result.sampleRate = properties.sampleRate;

        if (targetSampleRate > 0 && std::abs (targetSampleRate - properties.sampleRate) > 1.0)
        {
            if (targetSampleRate > properties.sampleRate * 64.0 || targetSampleRate < properties.sampleRate / 64.0)
                throw std::runtime_error ("Resampling ratio is out-of-range");

            const auto newFrames = static_cast<uint64_t> (targetSampleRate / properties.sampleRate * static_cast<double> (numFrames) + 0.5);

            if (newFrames > maxLoadableFrames)
                throw std::runtime_error ("File too long");

            if (newFrames != numFrames)
            {
                buffer::ChannelBuffer<float> resampled (numChannels, static_cast<uint32_t> (newFrames));
                resampleBuffer (result.frames.getView(), resampled.getView());
                result.frames = std::move (resampled);
                result.sampleRate = targetSampleRate;
            }
        }

        return result;
    }

    //==============================================================================
    namespace
    {
        constexpr float pi = 3.1415927f;

        // A sinc under a Hann window spanning ±10 zero crossings.
        float windowedSinc (float l) noexcept
        {
            if (l == 0.0f)
                return 1.0f;

            if (l < -10.0f || l > 10.0f)
                return 0.0f;

            const auto x = pi * l;
            return std::sin (x) / x * (0.5f + 0.5f * std::cos (0.1f * x));
        }

        // Reads the source at step-spaced positions with a kernel whose cutoff is
        // ratio times the source's Nyquist frequency.
        void interpolate (const float* source, uint32_t sourceFrames, float* destination, uint32_t destinationFrames, float ratio)
        {
            const auto halfWidth = static_cast<int> (10.0f / ratio);
            const auto step = static_cast<double> (sourceFrames) / static_cast<double> (destinationFrames);
            const auto lastIndex = static_cast<int64_t> (sourceFrames) - 1;
            double position = 0;

            for (uint32_t k = 0; k < destinationFrames; ++k)
            {
                const auto whole = static_cast<int64_t> (position);
                const auto fraction = position - static_cast<double> (whole);
                const auto firstIndex = fraction > 0 ? whole + 1 : whole;
                const auto offset = fraction > 0 ? static_cast<float> (1.0 - fraction) : 0.0f;

                float sum = 0;

                for (int i = -halfWidth; i <= halfWidth; ++i)
                {
                    const auto j = firstIndex + i;

                    if (j < 0 || j > lastIndex)
                        continue;

                    sum += windowedSinc (static_cast<float> (i) * ratio + offset) * source[j];
                }

                destination[k] = sum * ratio;
                position += step;
            }
        }
    } // namespace

    void resampleBuffer (const FloatView& source, const FloatView& destination)
    {
        const auto numChannels = destination.getNumChannels();
        const auto sourceFrames = source.getNumFrames();
        const auto destinationFrames = destination.getNumFrames();

        if (numChannels == 0 || destinationFrames == 0)
            return;

        if (destinationFrames == sourceFrames)
        {
            for (uint32_t c = 0; c < numChannels; ++c)
                std::copy_n (source.getChannel (c), sourceFrames, destination.getChannel (c));

            return;
        }

        if (sourceFrames == 0)
        {
            destination.clear();
            return;
        }

        if (sourceFrames < destinationFrames)
        {
            for (uint32_t c = 0; c < numChannels; ++c)
                interpolate (source.getChannel (c), sourceFrames, destination.getChannel (c), destinationFrames, 1.0f);

            return;
        }

        const auto ratio = static_cast<float> (destinationFrames) / static_cast<float> (sourceFrames);
        std::vector<float> filtered (sourceFrames);

        for (uint32_t c = 0; c < numChannels; ++c)
        {
            interpolate (source.getChannel (c), sourceFrames, filtered.data(), sourceFrames, ratio);
            interpolate (filtered.data(), sourceFrames, destination.getChannel (c), destinationFrames, 1.0f);
        }
    }
} // namespace plenk::audio
