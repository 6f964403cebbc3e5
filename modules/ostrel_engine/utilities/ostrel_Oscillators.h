#pragma once

#include <random>

#include <juce_core/juce_core.h>

namespace juce
{
    template <typename Type>
    class AudioBuffer;
}

namespace ostrel::engine
{
    class BandlimitedWaveLookupTables;

    //==============================================================================
    /** A phase-accumulating oscillator that adds a sine, square, saw, triangle or
        noise signal to a buffer, reading the band-limited tables of its sample
        rate. Set the sample rate and the tables together.
    */
    class Oscillator
    {
    public:
        enum WaveShape : int
        {
            none = 0,
            sine = 1,
            square = 2,
            saw = 3,
            triangle = 4,
            noise = 5
        };

        Oscillator();
        ~Oscillator();

        void setWaveShape (int newShape) noexcept { waveShape = newShape; }
        void setPhase (float newPhase) noexcept { phase = newPhase; }
        void setGain (float newGain) noexcept { gain = newGain; }
        void setNote (float newNote) noexcept { note = newNote; }
        void setPulseWidth (float newWidth) noexcept { pulseWidth = newWidth; }
        void setSampleRate (double newRate) noexcept { sampleRate = newRate; }
        void setTables (BandlimitedWaveLookupTables* newTables) noexcept;

        int getWaveShape() const noexcept { return waveShape; }
        float getPhase() const noexcept { return phase; }
        float getGain() const noexcept { return gain; }
        float getNote() const noexcept { return note; }
        float getPulseWidth() const noexcept { return pulseWidth; }
        double getSampleRate() const noexcept { return sampleRate; }
        BandlimitedWaveLookupTables* getTables() const noexcept { return tables.get(); }

        /** Adds the signal to the first numSamples samples of every channel and
            marks the buffer as not clear. Adds nothing without tables or for an
            unknown shape. The pitch is limited to half the sample rate.
            Real-time safe: no allocation, no locks.
        */
        void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    private:
        int waveShape = sine;
        float phase = 0.0f;
        float gain = 1.0f;
        float note = 69.0f;
        float pulseWidth = 0.5f;
        double sampleRate = 44100.0;
        juce::ReferenceCountedObjectPtr<BandlimitedWaveLookupTables> tables;
        std::mt19937 random; // default seed 5489
        std::normal_distribution<float> noiseDistribution { 0.0f, 0.1f };

        template <typename WaveFunction>
        void renderPeriodic (juce::AudioBuffer<float>&, int numSamples, WaveFunction&&) noexcept;
        void renderNoise (juce::AudioBuffer<float>&, int numSamples) noexcept;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscillator)
    };

    //==============================================================================
    /** A bank of 16 oscillators, two per voice, that renders a detuned and
        spread stereo unison of up to 8 voices into channels 0 and 1. Set the shape,
        pulse width, sample rate and tables of each oscillator through
        getOscillator; the note, gain and voice settings are set here.
    */
    class MultiVoiceOscillator
    {
    public:
        static constexpr int numOscillators = 16;

        MultiVoiceOscillator();
        ~MultiVoiceOscillator();

        Oscillator& getOscillator (int index) noexcept { return *oscillators.getUnchecked (index); }

        void setNumVoices (int newNumVoices) noexcept { numVoices = newNumVoices; }
        void setDetune (float semitones) noexcept { detune = semitones; }
        void setSpread (float newSpread) noexcept { spread = newSpread; }
        void setGain (float newGain) noexcept { gain = newGain; }
        void setNote (float newNote) noexcept { note = newNote; }
        void setPan (float newPan) noexcept { pan = newPan; }

        int getNumVoices() const noexcept { return numVoices; }
        float getDetune() const noexcept { return detune; }
        float getSpread() const noexcept { return spread; }
        float getGain() const noexcept { return gain; }
        float getNote() const noexcept { return note; }
        float getPan() const noexcept { return pan; }

        /** Adds the voices into channels 0 and 1 (the buffer needs at least two)
            from their first sample. One voice is panned by pan; more voices are
            spread over the detune range and alternately placed at +/- spread.
            Real-time safe: no allocation, no locks.
        */
        void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    private:
        juce::OwnedArray<Oscillator> oscillators;
        int numVoices = 1;
        float detune = 0.0f;
        float spread = 0.0f;
        float gain = 1.0f;
        float note = 69.0f;
        float pan = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiVoiceOscillator)
    };
} // namespace ostrel::engine
