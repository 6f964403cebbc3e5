#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace ostrel::engine
{
    /** The front end of the time-stretch engines: changes the speed of audio without changing
        its pitch, and its pitch without changing its speed.

        A time-stretcher is initialised once with a mode and then fed in steps: ask how many
        input frames the next step needs, hand them over, take what comes out (at most one
        block per step), and flush at the end. Modes without an engine leave it uninitialised,
        and every step then does nothing. One thread at a time.
    */
    class TimeStretcher
    {
    public:
        /** The time-stretch modes, by the numbers stored in edits. */
        enum Mode : int
        {
            disabled = 0,
            retiredMode1 = 1,         ///< no longer available; stored as elastiquePro
            retiredMode2 = 2,         ///< no longer available; stored as elastiquePro
            soundtouchNormal = 3,     ///< not available; stored as elastiquePro
            soundtouchBetter = 4,     ///< not available; stored as elastiquePro
            melodyne = 5,             ///< played through a plugin, never through a stretcher
            elastiquePro = 6,
            elastiqueEfficient = 7,
            elastiqueMobile = 8,
            elastiqueMonophonic = 9,
            rubberbandMelodic = 10,   ///< not available; stored as elastiquePro
            rubberbandPercussive = 11, ///< not available; stored as elastiquePro
            elastiqueDirectPro = 12,
            elastiqueDirectEfficient = 13,
            elastiqueDirectMobile = 14
        };

        /** The options of the elastique modes. Stored as "1/" followed by the three switches
            as 0 or 1 and the envelope order, separated by "/". */
        struct ElastiqueProOptions
        {
            bool midSideStereo = false;
            bool synchroniseStretchAndPitch = false;
            bool preserveFormants = false;
            int envelopeOrder = 64;

            /** "1/%d/%d/%d/%d". */
            juce::String toString() const;

            /** Reads the stored text: it must begin with "1/" and split at "/" into exactly five
                parts, of which a number other than 0 switches on; any other text gives the defaults. */
            static ElastiqueProOptions fromString (const juce::String&);

            bool operator== (const ElastiqueProOptions&) const = default;
        };

        //==============================================================================
        /** A stretch engine. */
        class Stretcher
        {
        public:
            virtual ~Stretcher() = default;

            /** False when the engine could not be made. */
            virtual bool isOk() const = 0;

            /** Forgets all input and output, back to the state of a new engine. */
            virtual void reset() = 0;

            /** The stretch ratio is output length over input length (1 / speed); false when refused. */
            virtual bool setStretchAndPitch (float stretchRatio, float semitones) = 0;

            /** The input frames the next processData call needs; 0 when it can give a block without any. */
            virtual int getFramesNeeded() = 0;

            /** The most input frames one processData call can need. */
            virtual int getMaxFramesNeeded() = 0;

            /** Takes the input frames and writes at most one block of output; returns the frames written. */
            virtual int processData (const float* const* inChannels, int numFrames, float* const* outChannels) = 0;

            /** Once the input has ended: writes at most one block of what is left; 0 when nothing is. */
            virtual int flush (float* const* outChannels) = 0;
        };

        //==============================================================================
        TimeStretcher();
        ~TimeStretcher();

        /** Makes the engine of the mode (modes 6 to 9 and 12 to 14 have one). A mode without an
            engine, or an engine that could not be made, leaves the stretcher without one. */
        void initialise (double sampleRate, int samplesPerBlock, int numChannels, Mode, ElastiqueProOptions, bool realtime);

        /** True while an engine exists. */
        bool isInitialised() const noexcept { return stretcher != nullptr; }

        void reset();
        bool setStretchAndPitch (float stretchRatio, float semitones);
        int getFramesNeeded();
        int getMaxFramesNeeded();
        int processData (const float* const* inChannels, int numFrames, float* const* outChannels);
        int flush (float* const* outChannels);

        //==============================================================================
        /** The name shown for a mode: "Elastique (Pro)" and the like; empty for 0, 1, 2 and unknown modes. */
        static juce::String getNameOfMode (int mode);

        /** The mode of a shown name (exact, case included); 0 for any other text. */
        static Mode getModeFromName (const juce::String&);

        /** Modes that are no longer available (1 to 4, 10 and 11) become elastiquePro; others stay. */
        static int replaceUnavailableMode (int mode);

        /** (2^(1/12))^semitones, exactly 1 for 0, limited to 0.25 .. 4. */
        static double getPitchFactor (float semitones);

    private:
        std::unique_ptr<Stretcher> stretcher;
        int samplesPerBlock = 0;

        JUCE_DECLARE_NON_COPYABLE (TimeStretcher)
    };
} // namespace ostrel::engine

namespace juce
{
    template <>
    struct VariantConverter<ostrel::engine::TimeStretcher::ElastiqueProOptions>
    {
        using Options = ostrel::engine::TimeStretcher::ElastiqueProOptions;

        static Options fromVar (const var& v) { return Options::fromString (v.toString()); }
        static var toVar (const Options& o) { return o.toString(); }
    };
} // namespace juce
