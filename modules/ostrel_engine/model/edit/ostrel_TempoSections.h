#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel::engine
{
    /** A bar and a beat within it, both counted from 0, with the number of beats of that bar.
        Displays add 1 to both counts.
    */
    struct BarBeatPosition
    {
        int bars = 0;
        double beats = 0.0;
        int numerator = 0; ///< filled by conversions; ignored when the position is an input
    };

    //==============================================================================
    /** An edit's tempo map flattened into sections of constant tempo and time signature.

        Sections stand in ascending order of start time and start beat, each starting where the
        previous one ends. The conversions and the cursor only read the table: they never
        allocate, lock or throw, so they may run on the audio thread. An empty table converts
        everything to 0.
    */
    class TempoSections
    {
    public:
        /** One stretch of constant tempo (a tempo ramp is cut into several of these). */
        struct Section
        {
            double bpm = 120.0;
            double startTime = 0.0; ///< seconds
            double startBeat = 0.0;
            double secondsPerBeat = 0.5;
            double beatsPerSecond = 2.0;
            double quarterNotesAtStart = 0.0;
            double firstBarTime = 0.0;    ///< the first bar line at or after startTime, seconds
            double beatsToFirstBar = 0.0; ///< beats from startTime to that bar line
            int firstBarNumber = 0;       ///< the number of that bar, 0 at the start of the edit
            int numerator = 4;
            int previousNumerator = 4; ///< beats of the bar that ends at firstBarTime
            int denominator = 4;
            bool triplets = false;
            int keyPitch = 60;
            int keyScale = 0;

            /** The position of a time in quarter notes, measured in this section. */
            double quarterNotesAt (double time) const noexcept
            {
                return quarterNotesAtStart + (time - startTime) * beatsPerSecond * 4.0 / denominator;
            }
        };

        std::vector<Section> sections;
        uint64_t hash = 0; ///< over the changes the table was built from

        //==============================================================================
        /** A tempo change, as the table builder takes it. */
        struct TempoChange
        {
            double startBeat = 0.0;
            double bpm = 120.0;
            float curve = 0.0f; ///< -1 jumps at once, 0 ramps straight, 1 holds until the next change
        };

        /** A time-signature change, as the table builder takes it. */
        struct TimeSigChange
        {
            double startBeat = 0.0;
            int numerator = 4;
            int denominator = 4;
            bool triplets = false;
        };

        /** A key change, as the table builder takes it. */
        struct KeyChange
        {
            double startBeat = 0.0;
            int pitch = 60;
            int scale = 0;
        };

        /** Flattens the changes, each list in order of its start beats, into a new table.

            A tempo that ramps to the next one is cut into pieces of a quarter beat (1 to 100 per
            span). A beat lasts 240 / (denominator x bpm) seconds when beatLengthDependsOnTimeSignature
            is set, else 60 / bpm. Tempos outside 20..300 bpm and numerators or denominators below
            1 are taken as the nearest valid value, so no value gives a table that divides by 0;
            the lists themselves are left alone. Empty lists stand for 120 bpm, 4/4 and the key of
            C (pitch 60, scale 0) from beat 0.
        */
        static TempoSections build (std::vector<TempoChange>, std::vector<TimeSigChange>, std::vector<KeyChange>,
                                    bool beatLengthDependsOnTimeSignature);

        /** The tempo a table uses for a stored bpm: limited to 20..300 (a NaN gives 20). */
        static double limitBpm (double bpm) noexcept;

        /** The numerator or denominator a table uses for a stored one: at least 1. */
        static int limitTimeSigValue (int value) noexcept;

        /** The tempo at a beat on the curve from one tempo change to the next. */
        static double tempoOnCurve (double beat, const TempoChange& from, const TempoChange& to) noexcept;

        //==============================================================================
        double timeToBeats (double seconds) const noexcept;
        double beatsToTime (double beats) const noexcept;

        /** A time between a section's start and its first bar line lies in the bar in progress
            when the section starts, counted with that bar's numerator. */
        BarBeatPosition timeToBarsBeats (double seconds) const noexcept;
        double barsBeatsToTime (BarBeatPosition) const noexcept;
        double barsBeatsToBeats (BarBeatPosition) const noexcept;

        /** The index of the section that holds a time (the first one for earlier times). */
        size_t indexOfSectionAtTime (double seconds) const noexcept;
        /** The index of the section that holds a beat position (the first one for earlier beats). */
        size_t indexOfSectionAtBeat (double beats) const noexcept;

        //==============================================================================
        /** A position that walks a table step by step, as playback and rendering do: it moves its
            section index one boundary at a time instead of searching the table.
            It does not own the table, which must outlive it. A stale index, left by a table
            that was replaced with a shorter one, is brought back into range before use.
        */
        struct Cursor
        {
            explicit Cursor (const TempoSections& table) noexcept
                : sections (&table)
            {
            }

            /** Moves to a time. */
            double seek (double seconds) noexcept;

            /** Moves to the time of a beat position and returns that time. */
            double seekBeats (double beats) noexcept;

            /** Moves by a number of beats (negative to go back), at the tempo of each section
                passed, and returns the new time. */
            double advance (double beats) noexcept;

            /** Moves by whole bars (negative to go back), each bar taking the numerator of the
                section in which it starts, and returns the new time. */
            double addBars (int bars) noexcept;

            /** The position in quarter notes at the cursor's time. */
            double getQuarterNotes() const noexcept;

            const TempoSections* sections;
            double time = 0.0; ///< seconds
            size_t index = 0;  ///< the section that holds time

        private:
            void seekIfIndexIsStale() noexcept;
        };
    };
} // namespace ostrel::engine
