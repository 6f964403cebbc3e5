#include <gtest/gtest.h>

#include <cmath>

#include <ostrel_engine/utilities/ostrel_BandlimitedWaveLookupTables.h>

using namespace ostrel::engine;

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double pi = juce::MathConstants<double>::pi;

    double sawSum (double x, int numHarmonics)
    {
        double sum = 0.0;

        for (int k = 1; k <= numHarmonics; ++k)
            sum += ((k % 2) == 1 ? 1.0 : -1.0) * std::sin (twoPi * k * x) / k;

        return 2.0 / pi * sum;
    }

    double triangleSum (double x, int numHarmonics)
    {
        double sum = 0.0;

        for (int k = 1; k <= numHarmonics; k += 2)
            sum += (((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0) * std::sin (twoPi * k * x) / (double (k) * k);

        return 8.0 / (pi * pi) * sum;
    }

    // The value a table holds at its own point i, without interpolation.
    float pointOf (const BandlimitedWaveLookupTables::Table& table, int i)
    {
        return table.processSample (static_cast<float> (i) / 1023.0f);
    }

    // Shared by the tests: building a set takes a moment.
    const BandlimitedWaveLookupTables& tables44k()
    {
        static BandlimitedWaveLookupTables::Ptr tables = BandlimitedWaveLookupTables::findOrCreate (44100.0);
        return *tables;
    }
} // namespace

TEST (BandlimitedWaveLookupTables, HasASineTableAndFortyTwoTablesOfEachShape)
{
    const auto& t = tables44k();

    EXPECT_EQ (t.sampleRate, 44100.0);
    EXPECT_EQ (t.notesPerTable, 3);
    EXPECT_EQ (t.triangleTables.size(), 42);
    EXPECT_EQ (t.sawUpTables.size(), 42);
    EXPECT_EQ (t.sawDownTables.size(), 42);
    EXPECT_DOUBLE_EQ (BandlimitedWaveLookupTables::getTableCentreNote (0), 3.5);
    EXPECT_DOUBLE_EQ (BandlimitedWaveLookupTables::getTableCentreNote (41), 126.5);

    for (auto x : { 0.0f, 0.1f, 0.25f, 0.3337f, 0.5f, 0.75f, 0.999f, 1.0f })
        EXPECT_NEAR (t.sineTable.processSample (x), std::sin (twoPi * x), 1.0e-5) << x;
}

TEST (BandlimitedWaveLookupTables, HoldOnlyTheHarmonicsBelowNyquist)
{
    const auto& t = tables44k();

    // 126.5 is about 12,187 Hz: its second harmonic would pass 22,050 Hz.
    EXPECT_EQ (t.getNumHarmonicsForTable (41), 1);
    EXPECT_EQ (t.getNumHarmonicsForTable (0), 2203);

    for (int table = 0; table < 42; ++table)
    {
        const auto numHarmonics = t.getNumHarmonicsForTable (table);
        const auto frequency = 440.0 * std::pow (2.0, (BandlimitedWaveLookupTables::getTableCentreNote (table) - 69.0) / 12.0);
        ASSERT_LT (numHarmonics * frequency, 22050.0);
        ASSERT_GE ((numHarmonics + 1) * frequency, 22050.0);

        for (int i = 0; i < 1024; i += 37)
        {
            const auto x = i / 1023.0;
            ASSERT_NEAR (pointOf (*t.sawUpTables[table], i), sawSum (x, numHarmonics), 2.0e-6) << table << " " << i;
            ASSERT_EQ (pointOf (*t.sawDownTables[table], i), -pointOf (*t.sawUpTables[table], i));
            ASSERT_NEAR (pointOf (*t.triangleTables[table], i), triangleSum (x, numHarmonics), 2.0e-6) << table << " " << i;
        }
    }

    // The lowest saw stops at harmonic 2203: harmonic 2204 would show at some point.
    double largestDifference = 0.0;

    for (int i = 0; i < 1024; ++i)
    {
        const auto x = i / 1023.0;
        largestDifference = std::max (largestDifference, std::abs (pointOf (*t.sawUpTables[0], i) - sawSum (x, 2204)));
    }

    EXPECT_GT (largestDifference, 1.0e-4);

    // At the top only the fundamental is left.
    EXPECT_NEAR (t.sawUpTables[41]->processSample (0.25f), 0.63661975f, 1.0e-5f);
    EXPECT_NEAR (t.triangleTables[41]->processSample (0.25f), 0.8105694f, 1.0e-5f);
    EXPECT_NEAR (t.sawUpTables[20]->processSample (0.25f), 0.5f, 0.02f) << "a ramp rising through 0";
    EXPECT_NEAR (t.sawUpTables[20]->processSample (0.0f), 0.0f, 1.0e-6f);
}

TEST (BandlimitedWaveLookupTables, TablesAtOrAboveNyquistAreSilent)
{
    BandlimitedWaveLookupTables t (8000.0);

    for (int table = 0; table < 42; ++table)
    {
        const auto frequency = 440.0 * std::pow (2.0, (BandlimitedWaveLookupTables::getTableCentreNote (table) - 69.0) / 12.0);
        const auto silent = frequency >= 4000.0;
        EXPECT_EQ (t.getNumHarmonicsForTable (table) == 0, silent) << table;

        if (silent)
        {
            for (int i = 0; i < 1024; ++i)
            {
                ASSERT_EQ (pointOf (*t.sawUpTables[table], i), 0.0f);
                ASSERT_EQ (pointOf (*t.triangleTables[table], i), 0.0f);
            }
        }
    }

    EXPECT_EQ (t.getNumHarmonicsForTable (41), 0);
    EXPECT_GT (t.getNumHarmonicsForTable (34), 0);
}

TEST (BandlimitedWaveLookupTables, NotesPickTheirTable)
{
    const auto& t = tables44k();

    const std::pair<float, int> cases[] = {
        { 0.2f, 0 },
        { -40.0f, 0 },
        { 3.49f, 0 },
        { 3.5f, 1 },
        { 6.6f, 2 },
        { 69.0f, 22 },
        { 126.0f, 41 },
        { 127.0f, 41 },
        { 1000.0f, 41 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (auto [note, index] : cases)
        EXPECT_EQ (t.getTableIndexForNote (note), index) << note;
}

TEST (BandlimitedWaveLookupTables, SetsRegisterAndAreSharedPerExactRate)
{
    auto isRegistered = [] (const BandlimitedWaveLookupTables* set)
    {
        return BandlimitedWaveLookupTables::getRegisteredTables().contains (const_cast<BandlimitedWaveLookupTables*> (set));
    };

    const auto before = BandlimitedWaveLookupTables::getRegisteredTables().size();

    auto a = BandlimitedWaveLookupTables::findOrCreate (22050.0);
    auto b = BandlimitedWaveLookupTables::findOrCreate (22050.0);
    auto c = BandlimitedWaveLookupTables::findOrCreate (22050.5);

    EXPECT_EQ (a.get(), b.get());
    EXPECT_NE (a.get(), c.get());
    EXPECT_EQ (a->getReferenceCount(), 2);
    EXPECT_TRUE (isRegistered (a.get()));
    EXPECT_TRUE (isRegistered (c.get()));
    EXPECT_EQ (BandlimitedWaveLookupTables::getRegisteredTables().size(), before + 2);
    EXPECT_EQ (BandlimitedWaveLookupTables::getRegisteredTables().getLast(), c.get()) << "added at the end";

    auto* shared = a.get();
    a = nullptr;
    EXPECT_TRUE (isRegistered (shared));
    b = nullptr;
    EXPECT_FALSE (isRegistered (shared)) << "the last release removes the set";

    c = nullptr;
    EXPECT_EQ (BandlimitedWaveLookupTables::getRegisteredTables().size(), before);

    {
        BandlimitedWaveLookupTables local (48000.0);
        EXPECT_TRUE (isRegistered (&local));
        EXPECT_NE (BandlimitedWaveLookupTables::findOrCreate (48000.0).get(), &local) << "an unowned set is not handed out";
    }

    EXPECT_EQ (BandlimitedWaveLookupTables::getRegisteredTables().size(), before);
}
