#include "ostrel_BandlimitedWaveLookupTables.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace ostrel::engine
{
    namespace
    {
        struct Registry
        {
            std::mutex lock;
            juce::Array<BandlimitedWaveLookupTables*> sets;
        };

        Registry& getRegistry()
        {
            static Registry registry;
            return registry;
        }

        double noteToFrequency (double note) noexcept
        {
            return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
        }

        // Table point i is read at x = i / (numPoints - 1); recover i from the x
        // that juce hands to the table's function.
        size_t pointIndexFor (float x) noexcept
        {
            constexpr auto last = BandlimitedWaveLookupTables::numPoints - 1;
            return static_cast<size_t> (juce::jlimit (0, last, juce::roundToInt (x * static_cast<float> (last))));
        }

        void fillTable (BandlimitedWaveLookupTables::Table& table, const std::vector<float>& values)
        {
            table.initialise ([&values] (float x)
                              { return values[pointIndexFor (x)]; },
                              0.0f,
                              1.0f,
                              static_cast<size_t> (BandlimitedWaveLookupTables::numPoints));
        }
    } // namespace

    BandlimitedWaveLookupTables::BandlimitedWaveLookupTables (double rate, int)
        : sampleRate (rate)
    {
        constexpr auto twoPi = juce::MathConstants<double>::twoPi;
        constexpr auto pi = juce::MathConstants<double>::pi;
        constexpr auto triangleScale = 8.0 / (pi * pi);
        constexpr auto sawScale = 2.0 / pi;

        sineTable.initialise ([] (float x)
                              { return static_cast<float> (std::sin (twoPi * static_cast<double> (x))); },
                              0.0f,
                              1.0f,
                              static_cast<size_t> (numPoints));

        // The harmonic counts fall as the tables' pitch rises, so each point is
        // summed once up to the most harmonics any table takes, and every table
        // picks up the running sums when its own count is reached.
        std::vector<int> harmonics (numTables);
        int maxHarmonics = 0;

        for (int t = 0; t < numTables; ++t)
        {
            harmonics[(size_t) t] = getNumHarmonicsForTable (t);
            maxHarmonics = juce::jmax (maxHarmonics, harmonics[(size_t) t]);
        }

        std::vector<std::vector<float>> triangleValues (numTables, std::vector<float> (numPoints, 0.0f));
        std::vector<std::vector<float>> sawValues (numTables, std::vector<float> (numPoints, 0.0f));

        for (int i = 0; i < numPoints; ++i)
        {
            const auto x = static_cast<double> (i) / (numPoints - 1);
            double triangleSum = 0.0, sawSum = 0.0;
            int nextTable = numTables - 1;

            for (int k = 1; k <= maxHarmonics; ++k)
            {
                const auto s = std::sin (twoPi * k * x);
                sawSum += ((k & 1) != 0 ? s : -s) / k;

                if ((k & 1) != 0)
                    triangleSum += (((k - 1) / 2) % 2 == 0 ? s : -s) / (static_cast<double> (k) * k);

                // Higher tables take fewer harmonics, so they complete first.
                while (nextTable >= 0 && harmonics[(size_t) nextTable] <= k)
                {
                    if (harmonics[(size_t) nextTable] == k)
                    {
                        triangleValues[(size_t) nextTable][(size_t) i] = static_cast<float> (triangleScale * triangleSum);
                        sawValues[(size_t) nextTable][(size_t) i] = static_cast<float> (sawScale * sawSum);
                    }

                    --nextTable;
                }
            }
        }

        for (int t = 0; t < numTables; ++t)
        {
            auto& saw = sawValues[(size_t) t];
            std::vector<float> sawDown (saw.size());

            for (size_t i = 0; i < saw.size(); ++i)
                sawDown[i] = -saw[i];

            fillTable (*triangleTables.add (new Table()), triangleValues[(size_t) t]);
            fillTable (*sawUpTables.add (new Table()), saw);
            fillTable (*sawDownTables.add (new Table()), sawDown);
        }

        auto& registry = getRegistry();
        const std::scoped_lock sl (registry.lock);
        registry.sets.add (this);
    }

    BandlimitedWaveLookupTables::~BandlimitedWaveLookupTables()
    {
        // Normally already gone: the last release unregisters before deleting.
        jassert (refCount.load() == 0);
        auto& registry = getRegistry();
        const std::scoped_lock sl (registry.lock);
        registry.sets.removeFirstMatchingValue (this);
    }

    BandlimitedWaveLookupTables::Ptr BandlimitedWaveLookupTables::findOrCreate (double rate)
    {
        {
            auto& registry = getRegistry();
            const std::scoped_lock sl (registry.lock);

            // A set whose count is 0 is still being handed to its creator.
            for (auto* set : registry.sets)
                if (set->sampleRate == rate && set->refCount.load() > 0)
                    return Ptr (set);
        }

        return Ptr (new BandlimitedWaveLookupTables (rate));
    }

    juce::Array<BandlimitedWaveLookupTables*> BandlimitedWaveLookupTables::getRegisteredTables()
    {
        auto& registry = getRegistry();
        const std::scoped_lock sl (registry.lock);
        return registry.sets;
    }

    void BandlimitedWaveLookupTables::incReferenceCount() noexcept
    {
        ++refCount;
    }

    bool BandlimitedWaveLookupTables::decReferenceCountWithoutDeleting() noexcept
    {
        // Under the registry lock, so that findOrCreate never revives a set whose
        // last reference is going.
        auto& registry = getRegistry();
        const std::scoped_lock sl (registry.lock);
        jassert (refCount.load() > 0);

        if (--refCount > 0)
            return false;

        registry.sets.removeFirstMatchingValue (this);
        return true;
    }

    int BandlimitedWaveLookupTables::getTableIndexForNote (float note) const noexcept
    {
        const auto position = (note - 0.5f) / static_cast<float> (notesPerTable);

        if (! (position > 0.0f)) // also NaN
            return 0;

        if (position >= static_cast<float> (numTables - 1))
            return numTables - 1;

        return static_cast<int> (position);
    }

    int BandlimitedWaveLookupTables::getNumHarmonicsForTable (int tableIndex) const noexcept
    {
        const auto frequency = noteToFrequency (getTableCentreNote (tableIndex));
        const auto nyquist = sampleRate / 2.0;

        if (! std::isfinite (nyquist) || ! (frequency < nyquist) || frequency <= 0.0)
            return 0;

        // Far beyond any real rate; keeps the count within range.
        constexpr double maxHarmonics = 1.0e6;

        if (nyquist / frequency > maxHarmonics)
            return static_cast<int> (maxHarmonics);

        auto count = static_cast<int> (std::floor (nyquist / frequency));

        while (count > 0 && count * frequency >= nyquist)
            --count;

        while ((count + 1) * frequency < nyquist)
            ++count;

        return count;
    }

    double BandlimitedWaveLookupTables::getTableCentreNote (int tableIndex) noexcept
    {
        return 3.5 + 3.0 * tableIndex;
    }
} // namespace ostrel::engine
