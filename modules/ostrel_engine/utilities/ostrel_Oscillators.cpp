#include "ostrel_Oscillators.h"

#include <cmath>

#include <juce_audio_basics/juce_audio_basics.h>

#include "ostrel_BandlimitedWaveLookupTables.h"

namespace ostrel::engine
{
    namespace
    {
        float wrapPhase (float x) noexcept
        {
            return x - std::floor (x);
        }
    } // namespace

    Oscillator::Oscillator() = default;
    Oscillator::~Oscillator() = default;

    void Oscillator::setTables (BandlimitedWaveLookupTables* newTables) noexcept
    {
        tables = newTables;
    }

    template <typename WaveFunction>
    void Oscillator::renderPeriodic (juce::AudioBuffer<float>& buffer, int numSamples, WaveFunction&& waveAt) noexcept
    {
        const auto frequency = juce::jmin (440.0 * std::pow (2.0, (static_cast<double> (note) - 69.0) / 12.0),
                                           sampleRate / 2.0);
        auto increment = static_cast<float> (frequency / sampleRate);

        // Guards against settings that would make the phase NaN or stall its wrap.
        if (! (std::isfinite (increment) && increment >= 0.0f))
            increment = 0.0f;

        if (! std::isfinite (phase))
            phase = 0.0f;

        auto* const* channels = buffer.getArrayOfWritePointers();
        const auto numChannels = buffer.getNumChannels();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto value = waveAt (phase) * gain;

            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][i] += value;

            phase += increment;

            while (phase >= 1.0f)
                phase -= 1.0f;
        }
    }

    void Oscillator::renderNoise (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        auto* const* channels = buffer.getArrayOfWritePointers();
        const auto numChannels = buffer.getNumChannels();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto value = noiseDistribution (random) * gain;

            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][i] += value;
        }
    }

    void Oscillator::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        if (tables == nullptr)
            return;

        jassert (numSamples <= buffer.getNumSamples());
        numSamples = juce::jmin (numSamples, buffer.getNumSamples());

        if (numSamples <= 0 || buffer.getNumChannels() == 0)
            return;

        const auto& t = *tables;

        switch (waveShape)
        {
            case sine:
                renderPeriodic (buffer, numSamples, [&table = t.sineTable] (float p)
                                { return table.processSample (p); });
                break;

            case saw:
            {
                const auto& table = *t.sawUpTables.getUnchecked (t.getTableIndexForNote (note));
                renderPeriodic (buffer, numSamples, [&table] (float p)
                                { return table.processSample (p); });
                break;
            }

            case triangle:
            {
                const auto& table = *t.triangleTables.getUnchecked (t.getTableIndexForNote (note));
                renderPeriodic (buffer, numSamples, [&table] (float p)
                                { return table.processSample (p); });
                break;
            }

            case square:
            {
                // A rising and a falling saw half a pulse width either side of the
                // phase sum to a pulse of that duty cycle.
                const auto index = t.getTableIndexForNote (note);
                const auto& up = *t.sawUpTables.getUnchecked (index);
                const auto& down = *t.sawDownTables.getUnchecked (index);
                auto halfWidth = pulseWidth / 2.0f;

                if (! std::isfinite (halfWidth))
                    halfWidth = 0.0f;

                renderPeriodic (buffer, numSamples, [&up, &down, halfWidth] (float p)
                                { return up.processSample (wrapPhase (p + halfWidth)) + down.processSample (wrapPhase (p - halfWidth)); });
                break;
            }

            case noise:
                renderNoise (buffer, numSamples);
                break;

            case none:
            default:
                break;
        }
    }

    //==============================================================================
    MultiVoiceOscillator::MultiVoiceOscillator()
    {
        for (int i = 0; i < numOscillators; ++i)
            oscillators.add (new Oscillator());
    }

    MultiVoiceOscillator::~MultiVoiceOscillator() = default;

    void MultiVoiceOscillator::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        jassert (buffer.getNumChannels() >= 2);
        jassert (numSamples <= buffer.getNumSamples());

        if (buffer.getNumChannels() < 2)
            return;

        numSamples = juce::jmin (numSamples, buffer.getNumSamples());

        if (numSamples <= 0)
            return;

        auto* const* channels = buffer.getArrayOfWritePointers();

        auto render = [&] (int index, float oscillatorGain, float oscillatorNote)
        {
            auto& oscillator = *oscillators.getUnchecked (index);
            oscillator.setGain (oscillatorGain);
            oscillator.setNote (oscillatorNote);

            // A one-channel view of the voice's side: refers to the data, no allocation.
            juce::AudioBuffer<float> side (channels + (index % 2), 1, numSamples);
            oscillator.process (side, numSamples);
        };

        if (numVoices == 1)
        {
            render (0, (1.0f - pan) * gain, note);
            render (1, (1.0f + pan) * gain, note);
            return;
        }

        const auto numSounding = juce::jlimit (0, numOscillators / 2, numVoices) * 2;

        for (int i = 0; i < numSounding; ++i)
        {
            const auto voice = i / 2;
            const auto position = juce::jlimit (-1.0f, 1.0f, voice % 2 == 0 ? spread : -spread);
            const auto voiceNote = note - detune / 2.0f + static_cast<float> (voice) * detune / static_cast<float> (numVoices - 1);
            const auto sideGain = (i % 2 == 1 ? 1.0f + position : 1.0f - position) * gain / static_cast<float> (numVoices);

            render (i, sideGain, voiceNote);
        }
    }
} // namespace ostrel::engine
