// The cost of the synthesizer's oscillators per block, and of building the wave
// tables for a new sample rate.

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/utilities/ostrel_BandlimitedWaveLookupTables.h>
#include <ostrel_engine/utilities/ostrel_Oscillators.h>

using namespace ostrel::engine;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    void oscillatorBlock (benchmark::State& state)
    {
        auto tables = BandlimitedWaveLookupTables::findOrCreate (rate);
        Oscillator oscillator;
        oscillator.setSampleRate (rate);
        oscillator.setTables (tables.get());
        oscillator.setWaveShape (static_cast<int> (state.range (0)));
        oscillator.setNote (57.0f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();

        for (auto _ : state)
        {
            oscillator.process (buffer, blockSize);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void unisonBlock (benchmark::State& state)
    {
        auto tables = BandlimitedWaveLookupTables::findOrCreate (rate);
        MultiVoiceOscillator unison;

        for (int i = 0; i < MultiVoiceOscillator::numOscillators; ++i)
        {
            auto& oscillator = unison.getOscillator (i);
            oscillator.setSampleRate (rate);
            oscillator.setTables (tables.get());
            oscillator.setWaveShape (Oscillator::saw);
        }

        unison.setNumVoices (static_cast<int> (state.range (0)));
        unison.setDetune (0.3f);
        unison.setSpread (0.7f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();

        for (auto _ : state)
        {
            unison.process (buffer, blockSize);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void buildTables (benchmark::State& state)
    {
        for (auto _ : state)
        {
            BandlimitedWaveLookupTables tables (static_cast<double> (state.range (0)));
            benchmark::DoNotOptimize (&tables);
        }
    }
} // namespace

BENCHMARK (oscillatorBlock)->ArgName ("shape")->DenseRange (Oscillator::sine, Oscillator::noise);
BENCHMARK (unisonBlock)->ArgName ("voices")->Arg (1)->Arg (4)->Arg (8);
BENCHMARK (buildTables)->ArgName ("rate")->Arg (44100)->Arg (96000)->Unit (benchmark::kMillisecond);
