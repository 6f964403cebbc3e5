#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace zephlan::test
{
    /** A buffer of `numChannels` sine waves of the given frequency and gain. */
    juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double sampleRate,
                                       double frequency, float gain = 0.5f);

    /** Writes the buffer as a file of the format, with the metadata, replacing the file.
        Returns false when the file can't be written. */
    bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& buffer,
                         double sampleRate, int bitsPerSample, const juce::StringPairArray& metadata = {});

    /** Writes the buffer as a WAV file: 8, 16 or 24-bit integer PCM, or 32-bit
        floating point. Returns false when the file can't be written. */
    bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer,
                       double sampleRate, int bitsPerSample = 16);

    /** Writes a short sine WAV file and returns it. */
    juce::File writeSineWavFile (const juce::File& file, int numChannels = 2, int numSamples = 4410,
                                 double sampleRate = 44100.0, double frequency = 440.0,
                                 int bitsPerSample = 16);

    struct WavContents
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
        unsigned int bitsPerSample = 0;
        bool ok = false;
    };

    /** Reads a whole WAV file through the GUI framework's reader. */
    WavContents readWavFile (const juce::File& file);

    /** Upward zero crossings per second over [start, end) of the buffer's first channel. */
    double frequencyOf (const juce::AudioBuffer<float>& buffer, int start, int end, double sampleRate);
}
