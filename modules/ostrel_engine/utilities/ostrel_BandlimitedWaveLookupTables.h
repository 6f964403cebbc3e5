#pragma once

#include <atomic>

#include <juce_dsp/juce_dsp.h>

namespace ostrel::engine
{
    /** Wave tables for the engine's oscillators, built for one sample rate: a sine
        table and, for every 3 semitones of pitch, triangle and saw tables that hold
        only the harmonics below half the sample rate at the top of their range.

        Every live set is listed in a process-wide registry, so that all the
        oscillators running at one rate can share one set (see findOrCreate).
        Each set is reference counted; the registry lookup and the last release
        are serialised, so sets may be found and released on any thread, but never
        on the audio thread, which only reads the tables.
    */
    class BandlimitedWaveLookupTables
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<BandlimitedWaveLookupTables>;
        using Table = juce::dsp::LookupTableTransform<float>;

        static constexpr int numPoints = 1024;
        static constexpr int numTables = 42;

        /** Builds every table for the rate and registers the set. The integer is
            not used.
        */
        explicit BandlimitedWaveLookupTables (double sampleRate, int unused = 0);
        ~BandlimitedWaveLookupTables();

        /** A registered set built for exactly this rate, or a new one. */
        static Ptr findOrCreate (double sampleRate);

        /** A snapshot of the live sets, in the order they were built. */
        static juce::Array<BandlimitedWaveLookupTables*> getRegisteredTables();

        /** The index of the triangle and saw tables for a (fractional) MIDI note:
            (int) ((note - 0.5) / notesPerTable), held to the tables' range.
        */
        int getTableIndexForNote (float note) const noexcept;

        /** The number of harmonics a table's sums take at this set's rate: those
            whose frequency stays below half the rate at the table's centre note.
        */
        int getNumHarmonicsForTable (int tableIndex) const noexcept;

        /** The centre note of a table: 3.5, 6.5, 9.5 ... */
        static double getTableCentreNote (int tableIndex) noexcept;

        const double sampleRate;
        const int notesPerTable = 3;

        Table sineTable;                        ///< sin (2 pi x) over x in 0..1
        juce::OwnedArray<Table> triangleTables; ///< one per pitch range
        juce::OwnedArray<Table> sawUpTables;    ///< rising through 0 at x = 0
        juce::OwnedArray<Table> sawDownTables;  ///< the negative of sawUpTables

        //==============================================================================
        // Reference counting, as used by juce::ReferenceCountedObjectPtr.
        void incReferenceCount() noexcept;
        bool decReferenceCountWithoutDeleting() noexcept;
        int getReferenceCount() const noexcept { return refCount.load(); }

    private:
        std::atomic<int> refCount { 0 };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandlimitedWaveLookupTables)
    };
} // namespace ostrel::engine
