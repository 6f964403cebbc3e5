#pragma once

#include <cstdint>
#include <juce_data_structures/juce_data_structures.h>
#include <optional>

namespace juce
{
    class AudioFormat;
    class AudioFormatReader;
}

namespace ostrel::engine
{
    class Engine;
    class AudioFileInfo;

    /** An audio file as musical material: its beats, time signature, tempo, key, whether it is a
        one-shot, its loop markers and loop points, and descriptive tags. Kept in a "LOOPINFO"
        tree so that it can live inside a clip's state or stand alone.

        Every operation takes the object's lock, so it may be read from other threads while the
        message thread changes it. Copies are deep. */
    class LoopInfo
    {
    public:
        /** An empty loop information with its defaults. */
        explicit LoopInfo (Engine&);

        /** The loop information read from the file's metadata (and, failing a tempo there, from
            its name). A file no format reads gives an empty state without defaults. */
        LoopInfo (Engine&, const juce::File&);

        /** The loop information read from an open reader of the file, made by the given format.
            A null reader or format gives an empty state without defaults. */
        LoopInfo (Engine&, juce::AudioFormatReader*, juce::AudioFormat*, const juce::File&);

        /** Works on the given tree in place (until it is shared elsewhere), making its changes
            through the undo manager, which may be null. */
        LoopInfo (Engine&, const juce::ValueTree&, juce::UndoManager*);

        LoopInfo (const LoopInfo&);
        LoopInfo& operator= (const LoopInfo&);
        ~LoopInfo();

        //==============================================================================
        double getNumBeats() const;
        int getDenominator() const;
        int getNumerator() const;
        bool isOneShot() const;
        /** The key as a MIDI note number, -1 for none. */
        int getRootNote() const;
        std::int64_t getInMarker() const;
        /** The loop's end sample, -1 for the end of the file. */
        std::int64_t getOutMarker() const;

        /** Not a one-shot, with beats, a numerator and a denominator above 0. */
        bool isLoopable() const;

        /** The beats between the markers over their length in the file; 2 when that can't be
            worked out. */
        double getBeatsPerSecond (const AudioFileInfo&) const;

        //==============================================================================
        void setIntProperty (const juce::Identifier&, int);
        void setDoubleProperty (const juce::Identifier&, double);
        void setInt64Property (const juce::Identifier&, std::int64_t);
        void setOneShot (bool);

        /** Sets the tempo by changing the number of beats; ignored outside 30..1000 bpm or for a
            file without a sample rate. */
        void setBpm (double bpm, const AudioFileInfo&);

        //==============================================================================
        struct LoopPoint
        {
            std::int64_t position = 0;
            int type = 0;
        };

        int getNumLoopPoints() const;
        LoopPoint getLoopPoint (int index) const;
        void addLoopPoint (std::int64_t position, int type);
        void changeLoopPoint (int index, std::int64_t position, int type);
        void deleteLoopPoint (int index);

        int getNumTags() const;
        juce::String getTag (int index) const;
        void addTag (const juce::String&);
        void addTags (const juce::StringArray&);

        //==============================================================================
        /** Takes over the other state's properties and children (through the undo manager when
            this state sits in a parent tree), or becomes a deep copy of it. */
        void copyFrom (const juce::ValueTree&);
        void copyFrom (const LoopInfo&);

        //==============================================================================
        /** A tempo from a "Tempo: " cue label, between 50 and 250 bpm. */
        static std::optional<float> tempoFromCueLabel (const juce::StringPairArray& metadata);
        /** A tempo from a part of the file name (a "bpm" part first), between 51 and 249. */
        static std::optional<int> tempoFromFileName (const juce::String& name);
        /** A root note from a part of the file name such as "Am" or "c#maj". */
        static std::optional<int> keyFromFileName (const juce::String& name);

        Engine& engine;
        juce::ValueTree state;

    private:
        juce::CriticalSection lock;
        juce::UndoManager* undoManager = nullptr;
        bool hasParent = false;

        void fillInMissingProperties();
        void duplicateIfShared();
        void importMetadata (juce::AudioFormatReader&, juce::AudioFormat&, const juce::String& filePath);
        bool guessFromFileName (const juce::String& filePath, juce::AudioFormatReader&);
        void importAcidValues (const juce::StringPairArray&, double lengthInSeconds, bool useMidiUnityNote);
        bool importStoredLoopInfo (const juce::StringPairArray&);
        juce::ValueTree getOrCreateChild (const juce::Identifier&);
    };
} // namespace ostrel::engine
