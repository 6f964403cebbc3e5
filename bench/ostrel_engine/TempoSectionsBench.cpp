// The cost of converting positions over a long tempo map, and of a playback cursor walking
// it block by block.

#include <benchmark/benchmark.h>

#include <ostrel_engine/model/edit/ostrel_TempoSections.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace ostrel::engine;

namespace
{
    constexpr int numSections = 1000;
    constexpr int conversionsPerRun = 1000000;

    /** A map that changes tempo every 3.5 beats and time signature every other change, so that
        many changes fall in the middle of a bar. Bar fields are filled as the table builder does. */
    TempoSections makeLongMap()
    {
        static const int numerators[] = { 4, 3, 7, 5 };
        TempoSections table;
        table.sections.reserve (numSections);
        double time = 0.0, beat = 0.0, quarterNotes = 0.0;

        for (int i = 0; i < numSections; ++i)
        {
            TempoSections::Section s;
            s.bpm = 80.0 + (i * 37) % 80;
            s.numerator = numerators[(i / 2) % 4];
            s.denominator = (i / 2) % 3 == 0 ? 8 : 4;
            s.secondsPerBeat = 240.0 / (s.denominator * s.bpm);
            s.beatsPerSecond = 1.0 / s.secondsPerBeat;
            s.startTime = time;
            s.startBeat = beat;
            s.quarterNotesAtStart = quarterNotes;

            if (i == 0)
            {
                s.previousNumerator = s.numerator;
            }
            else
            {
                auto& p = table.sections.back();
                const auto n = (int) std::ceil ((time - p.firstBarTime) * p.beatsPerSecond / p.numerator - 0.00001);
                s.firstBarNumber = p.firstBarNumber + n;
                s.beatsToFirstBar = std::round (p.startBeat + p.beatsToFirstBar) + n * p.numerator - beat;
                s.firstBarTime = time + s.beatsToFirstBar * s.secondsPerBeat;
                s.previousNumerator = s.numerator;

                for (auto j = table.sections.size(); j > 0; --j)
                {
                    if (table.sections[j - 1].firstBarNumber < s.firstBarNumber)
                    {
                        s.previousNumerator = table.sections[j - 1].numerator;
                        break;
                    }
                }
            }

            table.sections.push_back (s);
            time += 3.5 * s.secondsPerBeat;
            beat += 3.5;
            quarterNotes += 3.5 * 4.0 / s.denominator;
        }

        return table;
    }

    const TempoSections& longMap()
    {
        static const auto table = makeLongMap();
        return table;
    }

    /** Positions spread over the whole map (and a little before it), in no particular order. */
    std::vector<double> spreadPositions (double end)
    {
        std::vector<double> positions (4096);
        uint32_t seed = 12345;

        for (auto& p : positions)
        {
            seed = seed * 1664525u + 1013904223u;
            p = (seed / 4294967296.0) * end * 1.02 - end * 0.01;
        }

        return positions;
    }

    template <typename Convert>
    void runConversions (benchmark::State& state, double end, Convert&& convert)
    {
        const auto positions = spreadPositions (end);
        double sum = 0.0;

        for (auto _ : state)
        {
            for (int i = 0; i < conversionsPerRun; ++i)
                sum += convert (positions[(size_t) i & 4095]);

            benchmark::DoNotOptimize (sum);
        }

        state.SetItemsProcessed (state.iterations() * conversionsPerRun);
    }

    void timeToBeats (benchmark::State& state)
    {
        auto& table = longMap();
        runConversions (state, table.sections.back().startTime, [&] (double t)
                        { return table.timeToBeats (t); });
    }

    void beatsToTime (benchmark::State& state)
    {
        auto& table = longMap();
        runConversions (state, table.sections.back().startBeat, [&] (double b)
                        { return table.beatsToTime (b); });
    }

    void timeToBarsBeats (benchmark::State& state)
    {
        auto& table = longMap();
        runConversions (state, table.sections.back().startTime, [&] (double t)
                        { return table.timeToBarsBeats (t).beats; });
    }

    void barsBeatsToTime (benchmark::State& state)
    {
        auto& table = longMap();
        runConversions (state, table.sections.back().firstBarNumber, [&] (double bars)
                        { return table.barsBeatsToTime ({ (int) bars, bars - std::floor (bars) }); });
    }

    //==============================================================================
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int blocksInTenMinutes = (int) (600.0 * sampleRate / blockSize);

    /** Playback: the cursor is sought to every block's start and the block's beats and quarter
        notes are read from the section it stands in. */
    void cursorSeekingEveryBlock (benchmark::State& state)
    {
        auto& table = longMap();
        double sum = 0.0;

        for (auto _ : state)
        {
            TempoSections::Cursor cursor (table);

            for (int block = 0; block < blocksInTenMinutes; ++block)
            {
                cursor.seek (block * blockSize / sampleRate);
                auto& s = table.sections[cursor.index];
                sum += (cursor.time - s.startTime) * s.beatsPerSecond + s.startBeat;
                sum += cursor.getQuarterNotes();
            }

            benchmark::DoNotOptimize (sum);
        }

        state.SetItemsProcessed (state.iterations() * blocksInTenMinutes);
    }

    /** A cursor stepped on by a fixed number of beats per block, as a beat-based reader does. */
    void cursorAdvancingEveryBlock (benchmark::State& state)
    {
        auto& table = longMap();
        const double beatsPerBlock = blockSize / sampleRate * 2.0;
        double sum = 0.0;

        for (auto _ : state)
        {
            TempoSections::Cursor cursor (table);

            for (int block = 0; block < blocksInTenMinutes; ++block)
                sum += cursor.advance (beatsPerBlock);

            benchmark::DoNotOptimize (sum);
        }

        state.SetItemsProcessed (state.iterations() * blocksInTenMinutes);
    }
} // namespace

BENCHMARK (timeToBeats)->Unit (benchmark::kMillisecond);
BENCHMARK (beatsToTime)->Unit (benchmark::kMillisecond);
BENCHMARK (timeToBarsBeats)->Unit (benchmark::kMillisecond);
BENCHMARK (barsBeatsToTime)->Unit (benchmark::kMillisecond);
BENCHMARK (cursorSeekingEveryBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (cursorAdvancingEveryBlock)->Unit (benchmark::kMicrosecond);
