#include "zephlan_test_support/WavFiles.h"

namespace zephlan::test
{
    juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double sampleRate,
                                       double frequency, float gain)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, gain * (float) std::sin (juce::MathConstants<double>::twoPi
                                                                  * frequency * i / sampleRate));

        return buffer;
    }

    bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& buffer,
                         double sampleRate, int bitsPerSample, const juce::StringPairArray& metadata)
    {
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream());

        if (out == nullptr)
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (out.get(), sampleRate, (unsigned int) buffer.getNumChannels(),
                                    bitsPerSample, metadata, 0));

        if (writer == nullptr)
            return false;

        out.release(); // the writer owns the stream now
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer,
                       double sampleRate, int bitsPerSample)
    {
        juce::WavAudioFormat wav;
        return writeAudioFile (wav, file, buffer, sampleRate, bitsPerSample);
    }

    juce::File writeSineWavFile (const juce::File& file, int numChannels, int numSamples,
                                 double sampleRate, double frequency, int bitsPerSample)
    {
        writeWavFile (file, makeSine (numChannels, numSamples, sampleRate, frequency),
                      sampleRate, bitsPerSample);
        return file;
    }

    WavContents readWavFile (const juce::File& file)
    {
        WavContents result;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return result;

        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = reader->bitsPerSample;
        result.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        result.ok = reader->read (&result.buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        return result;
    }

    double frequencyOf (const juce::AudioBuffer<float>& buffer, int start, int end, double sampleRate)
    {
        int crossings = 0;

        for (int i = start + 1; i < end; ++i)
            if (buffer.getSample (0, i - 1) < 0.0f && buffer.getSample (0, i) >= 0.0f)
                ++crossings;

        return crossings * sampleRate / (end - start);
    }
}
