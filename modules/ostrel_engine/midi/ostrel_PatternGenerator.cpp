#include "ostrel_PatternGenerator.h"

#include <algorithm>
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/model/clips/ostrel_ChordClip.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_PitchSequence.h>
#include <ostrel_engine/model/edit/ostrel_PitchSetting.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSetting.h>
#include <ostrel_engine/model/edit/ostrel_TimeSigSetting.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ChordTrack.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier PROGRESSION ("PROGRESSION"), PROGRESSIONITEM ("PROGRESSIONITEM"), CHORDPATTERN ("CHORDPATTERN"),
                BASSPATTERN ("BASSPATTERN");
            const juce::Identifier mode ("mode"), scaleType ("scaleType"), scaleRoot ("scaleRoot"), autoUpdate ("autoUpdate"),
                arpUpDown ("arpUpDown"), arpPlayroot ("arpPlayroot"), allNotes ("allNotes"), octaveUp ("octaveUp"),
                octaveDown ("octaveDown"), spread ("spread"), arpPatternLength ("arpPatternLength"), velocity ("velocity"),
                gate ("gate"), melodyNoteLength ("melodyNoteLength"), arpStle ("arpStle"), arpSteps ("arpSteps"), octave ("octave"),
                hash ("hash");
            const juce::Identifier chordName ("chordName"), pitches ("pitches"), length ("length"), inversion ("inversion"),
                name ("name"), start ("start"), offset ("offset"), pitch ("pitch");
        } // namespace IDs

        constexpr double patternSpan = 1024.0;       // the beats that the rhythms of a bar cover
        constexpr int maximumIterations = 1000;      // steps or items of one generation
        constexpr double finalRestLength = 100000.0; // ends a progression taken from the chord track

        const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        const char* const flatNames[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

        /** A numeral is stored in lower case with nothing but its "i", "v" and "7". */
        juce::String toStoredForm (const juce::String& name)
        {
            if (! Chord::isRomanNumeral (name))
                return name;

            return name.toLowerCase().retainCharacters ("iv7");
        }

        /** The scale degree a numeral names (0 to 6), or -1. */
        int degreeOfNumeral (const juce::String& name)
        {
            return Scale::getRomanNumerals().indexOf (name.retainCharacters ("iv"), false);
        }

        juce::String noteName (int pitchClass, bool sharps)
        {
            const auto index = ((pitchClass % 12) + 12) % 12;
            return juce::String (sharps ? sharpNames[index] : flatNames[index]);
        }

        /** A whole number read from a pattern, kept to a range in which the arithmetic on it can't
            overflow (the stored value is truncated; text and non-finite values read as the default). */
        int readInteger (const juce::ValueTree& v, const juce::Identifier& property, int defaultValue)
        {
            const auto value = static_cast<double> (v.getProperty (property, defaultValue));
            return std::isfinite (value) ? static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, value)) : defaultValue;
        }

        /** The semitones of a number of octaves; stored octaves are limited so that a corrupt one
            gives notes out of range instead of an overflow. */
        int octavesToSemitones (juce::int64 octaves)
        {
            return static_cast<int> (12 * juce::jlimit<juce::int64> (-10000, 10000, octaves));
        }

        int truncatedVelocity (float percent, float of)
        {
            return static_cast<int> (percent / 100.0f * of);
        }

        //==============================================================================
        /** One note of a chord or bass rhythm, repeated over the pattern span. */
        struct PatternEvent
        {
            double start = 0.0, length = 0.0;
            float velocity = 0.0f;
            int pitch = 0, octave = 0;
        };

        using PatternBars = std::vector<std::vector<PatternEvent>>;

        /** Every child of the pattern is a bar and every child of a bar a note, whatever their
            names. Without a pattern, one bar holds the whole span. */
        PatternBars readPatternBars (const juce::ValueTree& pattern)
        {
            if (! pattern.isValid())
                return { { PatternEvent { 0.0, patternSpan, 127.0f, 0, 0 } } };

            PatternBars bars;

            for (const auto& bar : pattern)
            {
                const auto barLength = readInteger (bar, IDs::length, 4);
                const auto every = barLength >= 2 ? barLength : 1;
                const auto repeats = static_cast<int> (patternSpan / every);

                std::vector<PatternEvent> events;
                events.reserve ((size_t) bar.getNumChildren() * (size_t) repeats);

                for (const auto& note : bar)
                {
                    PatternEvent e;
                    e.start = static_cast<double> (note.getProperty (IDs::start, 0.0));
                    e.length = static_cast<double> (note.getProperty (IDs::length, 0.0));
                    e.velocity = static_cast<float> (static_cast<double> (note.getProperty (IDs::velocity, 0.0)));
                    e.pitch = readInteger (note, IDs::pitch, 0);
                    e.octave = readInteger (note, IDs::octave, 0);

                    for (int r = 0; r < repeats; ++r)
                    {
                        auto repeated = e;
                        repeated.start = r * every + e.start;
                        events.push_back (repeated);
                    }
                }

                bars.push_back (std::move (events));
            }

            return bars;
        }

        const std::vector<PatternEvent>& eventsOfBar (const PatternBars& bars, size_t index)
        {
            static const std::vector<PatternEvent> none;
            return index < bars.size() ? bars[index] : none;
        }

        bool isChordClip (const Clip& c) { return c.type == TrackItem::Type::chord; }
    } // namespace

    //==============================================================================
    class PatternGenerator::ProgressionList : public ValueTreeObjectList<ProgressionItem>
    {
    public:
        ProgressionList (PatternGenerator& g, const juce::ValueTree& progression)
            : ValueTreeObjectList<ProgressionItem> (progression)
            , generator (g)
        {
            rebuildObjects();
        }

        ~ProgressionList() override { freeObjects(); }

        bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (IDs::PROGRESSIONITEM); }
        ProgressionItem* createNewObject (const juce::ValueTree& v) override { return new ProgressionItem (generator, v, false); }
        void deleteObject (ProgressionItem* item) override { delete item; }
        void newObjectAdded (ProgressionItem*) override {}
        void objectRemoved (ProgressionItem*) override {}
        void objectOrderChanged() override {}

        PatternGenerator& generator;
    };

    //==============================================================================
    class PatternGenerator::AutoUpdateManager : public ValueTreeAllEventListener
        , private juce::AsyncUpdater
    {
    public:
        explicit AutoUpdateManager (PatternGenerator& g)
            : generator (g)
        {
            generator.clip.state.addListener (this);
        }

        ~AutoUpdateManager() override
        {
            generator.clip.state.removeListener (this);
            cancelPendingUpdate();
        }

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (Clip::isClipState (tree) && (property == IDs::start || property == IDs::length || property == IDs::offset)
                && ! generator.edit.getUndoManager().isPerformingUndoRedo())
                triggerAsyncUpdate();
        }

        void valueTreeChanged() override {}

    private:
        PatternGenerator& generator;

        void handleAsyncUpdate() override
        {
            if (generator.isUnchangedSinceGenerated())
                generator.generatePattern();
        }
    };

    //==============================================================================
    PatternGenerator::ProgressionItem::ProgressionItem (PatternGenerator& g, const juce::ValueTree& v, bool withoutUndo)
        : generator (g)
        , state (v)
    {
        auto* um = withoutUndo ? nullptr : generator.getUndoManager();

        chordName.referTo (state, IDs::chordName, um);
        pitches.referTo (state, IDs::pitches, um);
        lengthInBeats.referTo (state, IDs::length, um, core::BeatDuration::fromBeats (4.0));
        octave.referTo (state, IDs::octave, um, 0);
        inversion.referTo (state, IDs::inversion, um, 0);

        // Older edits kept the chord in "name".
        if (const auto oldName = state.getProperty (IDs::name).toString(); oldName.isNotEmpty() && chordName.get().isEmpty())
        {
            chordName = Chord::convertLongTypeName (oldName);
            state.removeProperty (IDs::name, nullptr);
        }
    }

    void PatternGenerator::ProgressionItem::setChordName (const juce::String& newName)
    {
        chordName = toStoredForm (newName);
        pitches = juce::String();
    }

    void PatternGenerator::ProgressionItem::setRootNote (int noteNumber)
    {
        if (juce::isPositiveAndBelow (noteNumber, 128))
            chordName = noteName (noteNumber, true) + Chord::getTypeText (chordName.get());
    }

    void PatternGenerator::ProgressionItem::setChord (int rootNoteNumber, Chord::ChordType chordType)
    {
        if (juce::isPositiveAndBelow (rootNoteNumber, 128))
            chordName = noteName (rootNoteNumber, true) + Chord (chordType).getSymbol();

        pitches = juce::String();
    }

    bool PatternGenerator::ProgressionItem::isRomanNumeral() const
    {
        return Chord::isRomanNumeral (chordName.get());
    }

    Chord PatternGenerator::ProgressionItem::getChord (const Scale& scale) const
    {
        const auto name = chordName.get();

        if (Chord::isRomanNumeral (name))
        {
            const auto degree = degreeOfNumeral (name);
            return name.containsChar ('7') ? scale.sevenths[degree] : scale.triads[degree];
        }

        if (const auto pitchesText = pitches.get(); pitchesText.isNotEmpty())
        {
            juce::Array<int> steps;

            for (const auto& token : juce::StringArray::fromTokens (pitchesText, ", ", {}))
                if (token.isNotEmpty())
                    steps.add (token.getIntValue());

            return Chord (steps, Chord::getTypeText (name));
        }

        for (auto t : Chord::getAllChordTypes())
        {
            const Chord chord (static_cast<Chord::ChordType> (t));

            if (Chord::nameHasType (name, chord.getSymbol()))
                return chord;
        }

        return Chord (Chord::invalidChord);
    }

    int PatternGenerator::ProgressionItem::getRootNote (int keyRoot, const Scale& scale) const
    {
        const auto name = chordName.get();

        if (Chord::isRomanNumeral (name))
        {
            const auto degree = degreeOfNumeral (name);
            const auto offsets = scale.getSteps (3);
            return juce::isPositiveAndBelow (degree, offsets.size()) ? keyRoot + offsets[degree] : keyRoot;
        }

        const auto root = Chord::getRootName (name);

        for (int i = 0; i < 12; ++i)
            if (root == sharpNames[i])
                return i;

        for (int i = 0; i < 12; ++i)
            if (root == flatNames[i])
                return i;

        return 0;
    }

    juce::String PatternGenerator::ProgressionItem::getDisplayName() const
    {
        return generator.formatChordName (chordName.get());
    }

    juce::String PatternGenerator::ProgressionItem::getSpelledName() const
    {
        double s = 0.0;

        for (auto* item : generator.getItems())
        {
            if (item == this)
                break;

            s += item->lengthInBeats.get().inBeats();
        }

        const auto scale = generator.getScale (s);
        const auto root = getRootNote (generator.getRootNote (s), scale);
        const auto chord = getChord (scale);

        const auto b = generator.clip.getStartBeat() + core::BeatDuration::fromBeats (s);
        auto* key = generator.edit.pitchSequence.getPitchAtBeat (b);
        const bool sharps = key != nullptr && key->accidentalsSharp.get();

        return (juce::isPositiveAndBelow (root, 128) ? noteName (root, sharps) : juce::String()) + chord.getSymbol();
    }

    //==============================================================================
    PatternGenerator::PatternGenerator (Clip& c, juce::ValueTree v)
        : clip (c)
        , edit (c.edit)
        , state (std::move (v))
    {
        auto* um = getUndoManager();

        progressionList = std::make_unique<ProgressionList> (*this, getProgressionState());

        mode.referTo (state, IDs::mode, um, Mode::off);
        scaleType.referTo (state, IDs::scaleType, um, Scale::major);
        autoUpdate.referTo (state, IDs::autoUpdate, um, true);
        arpUpDown.referTo (state, IDs::arpUpDown, um, false);
        arpPlayroot.referTo (state, IDs::arpPlayroot, um, true);
        allNotes.referTo (state, IDs::allNotes, um, false);
        octaveUp.referTo (state, IDs::octaveUp, um, false);
        octaveDown.referTo (state, IDs::octaveDown, um, false);
        spread.referTo (state, IDs::spread, um, false);
        arpPatternLength.referTo (state, IDs::arpPatternLength, um, 4.0f);
        velocity.referTo (state, IDs::velocity, um, 100.0f);
        gate.referTo (state, IDs::gate, um, 100.0f);
        melodyNoteLength.referTo (state, IDs::melodyNoteLength, um, core::BeatDuration::fromBeats (0.25));
        arpStyle.referTo (state, IDs::arpStle, um, "0123");
        scaleRoot.referTo (state, IDs::scaleRoot, um, -1);
        arpSteps.referTo (state, IDs::arpSteps, um, 4);
        octave.referTo (state, IDs::octave, um, 4);
        hash.referTo (state, IDs::hash, um, 0);

        state.addListener (this);

        loadFinishedCallback = std::make_unique<Edit::LoadFinishedCallback<PatternGenerator>> (*this, edit);
    }

    PatternGenerator::~PatternGenerator()
    {
        state.removeListener (this);
        autoUpdateManager.reset();
        loadFinishedCallback.reset();
        progressionList.reset();
    }

    std::unique_ptr<PatternGenerator> createPatternGenerator (Clip& c, const juce::ValueTree& v)
    {
        return std::make_unique<PatternGenerator> (c, v);
    }

    juce::UndoManager* PatternGenerator::getUndoManager() const
    {
        return &edit.getUndoManager();
    }

    juce::ValueTree PatternGenerator::getProgressionState()
    {
        return state.getOrCreateChildWithName (IDs::PROGRESSION, getUndoManager());
    }

    const juce::Array<PatternGenerator::ProgressionItem*>& PatternGenerator::getItems() const
    {
        return progressionList->objects;
    }

    void PatternGenerator::editFinishedLoading()
    {
        if (auto* midiClip = dynamic_cast<MidiClip*> (&clip))
        {
            const auto& sequence = midiClip->getSequence();

            if (getNotesHash (sequence, 1) == hash.get())
                hash = getNotesHash (sequence, 2);
        }

        if (mode.get() != Mode::off)
            autoUpdateManager = std::make_unique<AutoUpdateManager> (*this);
    }

    void PatternGenerator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree != state)
            return;

        if (property == IDs::arpSteps || property == IDs::arpUpDown)
        {
            arpSteps.forceUpdateOfCachedValue();
            arpUpDown.forceUpdateOfCachedValue();

            const auto expected = arpUpDown.get() ? 2 * arpSteps.get() - 2 : arpSteps.get();

            if (arpStyle.get().length() != expected)
                arpStyle = getArpStyles()[0];
        }
        else if (property == IDs::mode)
        {
            mode.forceUpdateOfCachedValue();

            if (mode.get() == Mode::off)
                autoUpdateManager.reset();
            else if (autoUpdateManager == nullptr)
                autoUpdateManager = std::make_unique<AutoUpdateManager> (*this);
        }
    }

    //==============================================================================
    core::TimePosition PatternGenerator::timeOfContentBeat (double contentBeat) const
    {
        return clip.getTimeOfRelativeBeat (core::BeatDuration::fromBeats (contentBeat) - clip.getOffsetInBeats());
    }

    double PatternGenerator::contentBeatOf (const Clip& other, core::TimePosition t) const
    {
        return (edit.tempoSequence.toBeats (t) - other.getStartBeat() + other.getOffsetInBeats()).inBeats();
    }

    Scale::ScaleType PatternGenerator::keyTrackScaleAt (core::TimePosition t) const
    {
        auto* key = edit.pitchSequence.getPitchAt (t);
        return key != nullptr ? key->scale.get() : Scale::major;
    }

    int PatternGenerator::keyTrackRootAt (double contentBeat) const
    {
        auto* key = edit.pitchSequence.getPitchAtBeat (clip.getStartBeat() + core::BeatDuration::fromBeats (contentBeat));
        return key != nullptr ? key->pitch.get() % 12 : 0;
    }

    ChordClip* PatternGenerator::findChordClipAt (core::TimePosition t) const
    {
        auto* chordTrack = edit.getChordTrack();

        if (chordTrack == nullptr)
            return nullptr;

        for (auto* c : chordTrack->getClips())
        {
            const auto pos = c->getPosition();

            if (pos.getStart() <= t && pos.getEnd() > t)
                if (auto* chordClip = dynamic_cast<ChordClip*> (c); chordClip != nullptr && chordClip->getPatternGenerator() != nullptr)
                    return chordClip;
        }

        return nullptr;
    }

    Scale PatternGenerator::getScale (double p) const
    {
        constexpr auto justAfter = core::TimeDuration::fromSeconds (0.0001);

        if (isChordClip (clip))
            return Scale (scaleRoot.get() == -1 ? keyTrackScaleAt (timeOfContentBeat (p) + justAfter) : scaleType.get());

        if (mode.get() == Mode::off || scaleRoot.get() == -2)
        {
            const auto t = timeOfContentBeat (p) + justAfter;

            if (auto* chordClip = findChordClipAt (t))
                return chordClip->getPatternGenerator()->getScale (contentBeatOf (*chordClip, t));

            return Scale (keyTrackScaleAt (t));
        }

        if (scaleRoot.get() == -1)
            return Scale (keyTrackScaleAt (timeOfContentBeat (p) + justAfter));

        return Scale (scaleType.get());
    }

    int PatternGenerator::getRootNote (double p) const
    {
        if (isChordClip (clip) || (mode.get() != Mode::off && scaleRoot.get() != -2))
            return scaleRoot.get() == -1 ? keyTrackRootAt (p) : juce::jlimit (-1000000, 1000000, scaleRoot.get());

        const auto t = timeOfContentBeat (p) + core::TimeDuration::fromSeconds (0.0001);

        if (auto* chordClip = findChordClipAt (t))
            return chordClip->getPatternGenerator()->getRootNote (contentBeatOf (*chordClip, t));

        return keyTrackRootAt (p);
    }

    //==============================================================================
    juce::StringArray PatternGenerator::getDegreeNames() const
    {
        const auto scale = getScale (0.0);
        juce::StringArray names;

        for (int d = 0; d < 7; ++d)
            names.add (scale.getRomanNumeral (d));

        return names;
    }

    juce::StringArray PatternGenerator::getSeventhDegreeNames() const
    {
        auto names = getDegreeNames();

        for (auto& n : names)
            n << "7";

        return names;
    }

    juce::String PatternGenerator::formatChordName (const juce::String& name) const
    {
        if (! Chord::isRomanNumeral (name))
            return name;

        return getScale (0.0).getRomanNumeral (degreeOfNumeral (name)) + (name.containsChar ('7') ? "7" : "");
    }

    juce::StringArray PatternGenerator::getChordNames (bool storedForm) const
    {
        juce::StringArray names;

        for (auto* item : getItems())
        {
            if (storedForm)
                names.add (item->chordName.get());
            else if (item->isRomanNumeral())
                names.add (formatChordName (item->chordName.get()));
            else
                names.add (item->getSpelledName());
        }

        return names;
    }

    //==============================================================================
    void PatternGenerator::addProgressionItemTree (const juce::String& itemName, const juce::String& pitchesText)
    {
        auto progression = getProgressionState();

        if (progression.getNumChildren() >= maximumNumberOfItems)
            return;

        juce::ValueTree item (IDs::PROGRESSIONITEM);
        item.setProperty (IDs::name, toStoredForm (itemName), nullptr);

        if (pitchesText.isNotEmpty())
            item.setProperty (IDs::pitches, pitchesText, nullptr);

        progression.appendChild (item, getUndoManager());
    }

    void PatternGenerator::setChordProgression (const juce::StringArray& names)
    {
        auto* um = getUndoManager();
        auto progression = getProgressionState();
        progression.removeAllChildren (um);

        for (int i = 0; i < juce::jmin (names.size(), maximumNumberOfItems); ++i)
        {
            juce::ValueTree item (IDs::PROGRESSIONITEM);
            item.setProperty (IDs::name, toStoredForm (names[i]), um);
            progression.appendChild (item, um);
        }
    }

    void PatternGenerator::addChord (const juce::String& chord)
    {
        addProgressionItemTree (chord, {});
    }

    void PatternGenerator::addChord (const juce::String& chord, const juce::String& pitchesText)
    {
        addProgressionItemTree (chord, pitchesText);
    }

    void PatternGenerator::duplicateItem (int index)
    {
        auto progression = getProgressionState();

        if (juce::isPositiveAndBelow (index, progression.getNumChildren()))
            progression.addChild (progression.getChild (index).createCopy(), index + 1, getUndoManager());
    }

    void PatternGenerator::removeItem (int index)
    {
        auto progression = getProgressionState();

        if (juce::isPositiveAndBelow (index, progression.getNumChildren()))
            progression.removeChild (index, getUndoManager());
    }

    void PatternGenerator::removeItems (int firstIndex, int count)
    {
        auto progression = getProgressionState();
        const auto numChildren = progression.getNumChildren();
        const auto first = juce::jlimit (0, numChildren, firstIndex);
        const auto end = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numChildren, (juce::int64) firstIndex + count);

        for (int i = end; --i >= first;)
            progression.removeChild (i, getUndoManager());
    }

    void PatternGenerator::moveItem (int fromIndex, int toIndex)
    {
        auto progression = getProgressionState();

        if (! juce::isPositiveAndBelow (fromIndex, progression.getNumChildren()) || toIndex < 0)
            return;

        auto* um = getUndoManager();
        auto item = progression.getChild (fromIndex);
        progression.removeChild (fromIndex, um);
        progression.addChild (item, fromIndex < toIndex ? toIndex - 1 : toIndex, um);
    }

    void PatternGenerator::clearProgression()
    {
        getProgressionState().removeAllChildren (getUndoManager());
    }

    void PatternGenerator::copyProgressionFrom (const juce::ValueTree& source)
    {
        auto* um = getUndoManager();
        auto progression = getProgressionState();
        progression.removeAllChildren (um);

        for (int i = 0; i < source.getNumChildren(); ++i)
            progression.addChild (source.getChild (i).createCopy(), i, um);
    }

    void PatternGenerator::setChordPattern (const juce::ValueTree& pattern)
    {
        auto* um = getUndoManager();
        state.removeChild (state.getChildWithName (IDs::CHORDPATTERN), um);
        state.appendChild (pattern, um);
    }

    void PatternGenerator::setBassPattern (const juce::ValueTree& pattern)
    {
        auto* um = getUndoManager();
        state.removeChild (state.getChildWithName (IDs::BASSPATTERN), um);
        state.appendChild (pattern, um);
    }

    void PatternGenerator::limitItemLengths()
    {
        if (! juce::isPositiveAndNotGreaterThan (static_cast<int> (mode.get()), 4))
            return;

        for (auto* item : getItems())
            if (item->lengthInBeats.get().inBeats() > patternSpan)
                item->lengthInBeats = core::BeatDuration::fromBeats (patternSpan);
    }

    //==============================================================================
    void PatternGenerator::setAutoUpdate (bool shouldUpdate)
    {
        autoUpdate = shouldUpdate;

        if (shouldUpdate)
            generatePattern();
    }

    bool PatternGenerator::isUnchangedSinceGenerated() const
    {
        auto* midiClip = dynamic_cast<MidiClip*> (&clip);
        return midiClip != nullptr && autoUpdate.get() && getNotesHash (midiClip->getSequence(), 2) == hash.get();
    }

    void PatternGenerator::updateHash()
    {
        auto* midiClip = dynamic_cast<MidiClip*> (&clip);
        hash = midiClip != nullptr ? getNotesHash (midiClip->getSequence(), 2) : 0;
    }

    juce::int64 PatternGenerator::getNotesHash (const MidiList& list, int form)
    {
        const auto& notes = list.getNotes();
        auto h = static_cast<juce::uint64> (notes.size() + 1);

        for (auto* n : notes)
        {
            const auto term = (static_cast<juce::uint64> (n->getVelocity()) * 0x9e3779b97f4a7c15ull)
                              ^ (static_cast<juce::uint64> (n->getColour()) * 0xc2b2ae3d27d4eb4full)
                              ^ (static_cast<juce::uint64> (n->getNoteNumber()) * 0x165667b19e3779f9ull)
                              ^ static_cast<juce::uint64> (static_cast<juce::int64> (n->getLengthBeats().inBeats() * 1000003.0))
                              ^ static_cast<juce::uint64> (static_cast<juce::int64> (n->getStartBeat().inBeats() * 999983.0))
                              ^ (n->isMute() ? 0x27d4eb2f165667c5ull : 0x85ebca77c2b2ae63ull);
            h ^= term;

            if (form == 2)
                h ^= h / 7919u + h * 0x100000001b3ull + 0x5bd1e995u;
        }

        return static_cast<juce::int64> (h);
    }

    //==============================================================================
    void PatternGenerator::generatePattern()
    {
        auto* midiClip = dynamic_cast<MidiClip*> (&clip);

        if (midiClip == nullptr)
            return;

        if (auto* track = dynamic_cast<AudioTrack*> (clip.getTrack()))
        {
            const auto channel = midiClip->getSequence().getMidiChannel().getChannelNumber();
            const auto status = channel <= 0 ? 0xb0 : channel > 16 ? 0xbf : 0xb0 + channel - 1;
            track->injectLiveMidi (juce::MidiMessage (status, 123, 0), 0);
        }

        switch (mode.get())
        {
            case Mode::off:
                clearPattern();
                hash = 0;
                return;

            case Mode::arpeggio: generateArpPattern(); break;
            case Mode::chords: generateChordPattern(); break;
            case Mode::bass: generateBassPattern(); break;
            case Mode::melody: generateMelodyPattern(); break;
            default: return;
        }

        updateHash();
    }

    void PatternGenerator::clearPattern()
    {
        CRASH_TRACER;

        if (auto* midiClip = dynamic_cast<MidiClip*> (&clip))
            midiClip->getSequence().clear (getUndoManager());
    }

    void PatternGenerator::getProgressionItems (double& startOffset, juce::OwnedArray<ProgressionItem>& items, bool keepWholeProgression)
    {
        startOffset = 0.0;

        if (mode.get() != Mode::off && scaleRoot.get() != -2)
        {
            for (auto* item : getItems())
                items.add (new ProgressionItem (*this, item->state, true));

            return;
        }

        // Pieced together from the chord clips of the chord track, in edit beats.
        juce::Array<Clip*> chordClips;

        if (auto* chordTrack = edit.getChordTrack())
            for (auto* c : chordTrack->getClips())
                if (dynamic_cast<ChordClip*> (c) != nullptr && c->getPatternGenerator() != nullptr)
                    chordClips.add (c);

        for (int i = chordClips.size(); --i >= 0;)
        {
            auto* ci = chordClips.getUnchecked (i);

            for (int j = chordClips.size(); --j >= 0;)
            {
                auto* cj = chordClips.getUnchecked (j);

                if (i != j && ci->getStartBeat() >= cj->getStartBeat() && ci->getEndBeat() <= cj->getEndBeat())
                {
                    chordClips.remove (i);
                    break;
                }
            }
        }

        juce::Array<double> starts;

        for (auto* c : chordClips)
            starts.add (c->getStartBeat().inBeats());

        starts.sort();

        const auto addRest = [&] (double restLength)
        {
            auto* rest = items.add (new ProgressionItem (*this, juce::ValueTree (IDs::PROGRESSIONITEM), true));
            rest->lengthInBeats = core::BeatDuration::fromBeats (restLength);
        };

        double t = 0.0;

        for (auto* c : chordClips)
        {
            const auto s = c->getStartBeat().inBeats();

            if (t < s)
            {
                addRest (s - t);
                t = s;
            }

            auto e = t > s ? t - s : 0.0;
            const auto& sourceItems = c->getPatternGenerator()->getItems();

            if (sourceItems.isEmpty())
                continue;

            auto g = c->getLengthInBeats().inBeats();

            for (auto b : starts)
                if (b - s > 0.0 && b - s < g)
                    g = b - s;

            double total = 0.0;

            while (g > 0.0 && total < g)
            {
                const auto totalBeforePass = total;

                for (auto* source : sourceItems)
                {
                    if (total >= g)
                        break;

                    auto copy = std::make_unique<ProgressionItem> (*this, source->state.createCopy(), true);
                    auto h = juce::jmin (source->lengthInBeats.get().inBeats(), g - total);
                    total += h;

                    if (e > h)
                    {
                        e -= h;
                        continue;
                    }

                    if (e > 0.0 && e < h)
                    {
                        h -= e;
                        e = 0.0;
                    }

                    copy->lengthInBeats = core::BeatDuration::fromBeats (h);
                    items.add (copy.release());
                }

                if (! (total > totalBeforePass))
                    break;
            }

            t += total;
        }

        addRest (finalRestLength);

        if (keepWholeProgression)
            return;

        auto w = clip.getStartBeat().inBeats();

        while (w > 0.0 && ! items.isEmpty())
        {
            const auto firstLength = items.getFirst()->lengthInBeats.get().inBeats();

            if (w < firstLength)
            {
                startOffset = w;
                return;
            }

            w -= firstLength;
            items.remove (0);
        }
    }

    MidiNote* PatternGenerator::addPatternNote (MidiList& sequence, int noteNumber, double startBeat, double lengthInBeats, int noteVelocity,
                                                int colour, juce::UndoManager* um)
    {
        const auto clipLength = clip.getLengthInBeats().inBeats();

        if (! juce::isPositiveAndBelow (noteNumber, 128) || startBeat + lengthInBeats <= 0.0 || startBeat >= clipLength
            || lengthInBeats < 0.00001)
            return nullptr;

        if (startBeat < 0.0)
        {
            lengthInBeats += startBeat;
            startBeat = 0.0;
        }

        if (startBeat + lengthInBeats > clipLength)
            lengthInBeats = clipLength - startBeat;

        return sequence.addNote (noteNumber, startBeat, lengthInBeats, noteVelocity, colour, um);
    }

    //==============================================================================
    namespace
    {
        /** What the four generators share: the working progression, where the notes go and
            how far the clip's content reaches. */
        struct GenerationFrame
        {
            MidiList* sequence = nullptr;
            juce::UndoManager* undoManager = nullptr;
            int colour = 0;
            double offset = 0.0, end = 0.0;
            juce::OwnedArray<PatternGenerator::ProgressionItem> items;
        };

        /** Steps 3 to 6 of a generation; false when there is nothing to generate. */
        bool prepareFrame (PatternGenerator& generator, GenerationFrame& frame)
        {
            auto* midiClip = dynamic_cast<MidiClip*> (&generator.clip);

            if (midiClip == nullptr)
                return false;

            generator.getProgressionItems (frame.offset, frame.items, false);

            if (frame.items.isEmpty())
                return false;

            frame.sequence = &midiClip->getSequence();
            frame.undoManager = &generator.edit.getUndoManager();
            frame.colour = generator.edit.engine.getEngineBehaviour().getGeneratedNoteColour();

            auto position = midiClip->getPosition();
            position.offset = {};
            midiClip->setPosition (position);

            if (midiClip->isLooping())
                frame.end = midiClip->getLoopLengthBeats().inBeats();
            else
                frame.end = (midiClip->getOffsetInBeats() + midiClip->getLengthInBeats()).inBeats();

            return true;
        }

        /** Clears the old pattern of a MIDI clip and prepares the frame; false for another kind
            of clip (nothing is cleared then) or when there is nothing to generate. */
        bool beginGeneration (PatternGenerator& generator, GenerationFrame& frame)
        {
            if (dynamic_cast<MidiClip*> (&generator.clip) == nullptr)
                return false;

            generator.clearPattern();
            return prepareFrame (generator, frame);
        }

        /** Walks the progression one item per iteration, calling the body for every item that
            has a chord with the position, the item, its scale and its root, and how many items
            came before it in the walk. */
        template <typename Body>
        void forEachItem (PatternGenerator& generator, GenerationFrame& frame, Body&& body)
        {
            double p = -frame.offset;
            int index = 0;

            for (int iteration = 0; p < frame.end && iteration < maximumIterations; ++iteration)
            {
                auto& item = *frame.items.getUnchecked (index);
                const auto itemLength = item.lengthInBeats.get().inBeats();

                if (item.chordName.get().isNotEmpty())
                {
                    const auto scale = generator.getScale (p);
                    const auto keyRoot = generator.getRootNote (p);
                    body (p, item, itemLength, scale, keyRoot, item.getRootNote (keyRoot, scale), static_cast<size_t> (iteration));
                }

                index = (index + 1) % frame.items.size();
                p += itemLength;
            }
        }
    } // namespace

    void PatternGenerator::generateArpPattern()
    {
        CRASH_TRACER;
        GenerationFrame frame;

        if (! beginGeneration (*this, frame))
            return;

        juce::Array<int> digits;

        for (auto c : arpStyle.get())
            digits.add (juce::String::charToString (c).getIntValue());

        const auto numDigits = digits.size();
        const auto stepLength = static_cast<double> (numDigits > 0 ? arpPatternLength.get() / static_cast<float> (numDigits)
                                                                   : arpPatternLength.get());
        const auto gateFactor = gate.get() / 100.0;
        const auto noteVelocity = truncatedVelocity (velocity.get(), 127.0f);

        int index = 0, q = 0;
        double remaining = frame.items.getFirst()->lengthInBeats.get().inBeats();
        bool firstStepOfChord = true;
        double p = -frame.offset;

        for (int iteration = 0; p < frame.end && iteration < maximumIterations; ++iteration)
        {
            auto& item = *frame.items.getUnchecked (index);
            const auto o = remaining > stepLength ? stepLength : remaining;

            if (item.chordName.get().isNotEmpty())
            {
                const auto scale = getScale (p);
                const auto root = item.getRootNote (getRootNote (p), scale);
                const auto base = root + octavesToSemitones ((juce::int64) item.octave.get() + octave.get());
                const auto steps = item.getChord (scale).getSteps (item.inversion.get());

                juce::Array<int> notes;

                for (int octaves = 0; octaves < 3; ++octaves)
                    for (auto s : steps)
                        notes.add (s + 12 * octaves);

                const auto digit = q < numDigits ? digits[q] : 0;
                addPatternNote (*frame.sequence, base + notes[digit] - 12, p, gateFactor * o, noteVelocity, frame.colour, frame.undoManager);

                if (firstStepOfChord && arpPlayroot.get())
                {
                    firstStepOfChord = false;
                    addPatternNote (*frame.sequence, base - 24, p, remaining, noteVelocity, frame.colour, frame.undoManager);
                }
            }

            remaining -= o;

            if (++q == numDigits)
                q = 0;

            if (remaining < 0.0001)
            {
                q = 0;
                firstStepOfChord = true;
                index = (index + 1) % frame.items.size();
                remaining = frame.items.getUnchecked (index)->lengthInBeats.get().inBeats();
            }

            p += o;
        }
    }

    void PatternGenerator::generateChordPattern()
    {
        CRASH_TRACER;
        GenerationFrame frame;

        if (! beginGeneration (*this, frame))
            return;

        const auto bars = readPatternBars (state.getChildWithName (IDs::CHORDPATTERN));
        const auto gateFactor = gate.get() / 100.0;

        // Every item of the walk takes the next bar of the pattern, chord or not.
        forEachItem (*this, frame, [&] (double p, ProgressionItem& item, double m, const Scale& scale, int, int root, size_t itemNumber)
        {
            const auto o = root + octavesToSemitones ((juce::int64) item.octave.get() + octave.get());
            auto steps = item.getChord (scale).getSteps (item.inversion.get());
            const auto first = steps.isEmpty() ? 0 : steps[0];

            if (octaveDown.get())
                steps.add (first - 12);

            if (octaveUp.get())
                steps.add (first + 12);

            if (spread.get())
            {
                steps.add ((steps.size() < 2 ? 0 : steps[1]) + 12);

                if (steps.size() > 1)
                    steps.remove (1);
            }

            for (auto d : steps)
                for (const auto& e : eventsOfBar (bars, bars.empty() ? 0 : itemNumber % bars.size()))
                    if (e.start < m)
                        addPatternNote (*frame.sequence, d + o - 12, p + e.start, juce::jmin (m - e.start, gateFactor * e.length),
                                        truncatedVelocity (velocity.get(), e.velocity), frame.colour, frame.undoManager);
        });
    }

    void PatternGenerator::generateBassPattern()
    {
        CRASH_TRACER;
        GenerationFrame frame;

        if (! beginGeneration (*this, frame))
            return;

        const auto bars = readPatternBars (state.getChildWithName (IDs::BASSPATTERN));
        const auto gateFactor = gate.get() / 100.0;

        // Every item of the walk takes the next bar of the pattern, chord or not.
        forEachItem (*this, frame, [&] (double p, ProgressionItem& item, double m, const Scale& scale, int keyRoot, int root, size_t itemNumber)
        {
            const auto base = root + octavesToSemitones ((juce::int64) item.octave.get() + octave.get());
            const auto threeOctaves = scale.getSteps (3);
            const auto degrees = scale.getSteps (1);

            // The chord root's degree is found from its distance to the key root, so that a
            // key other than C and a named chord both land on the right degree; a root that
            // is no degree of the scale counts as the first degree.
            const auto k = juce::jmax (0, degrees.indexOf ((((root - keyRoot) % 12) + 12) % 12));
            const auto rootOffset = threeOctaves[k];

            for (const auto& e : eventsOfBar (bars, bars.empty() ? 0 : itemNumber % bars.size()))
            {
                if (e.pitch >= degrees.size() || e.start >= m)
                    continue;

                const auto interval = threeOctaves[k + e.pitch] - rootOffset;
                addPatternNote (*frame.sequence, base + octavesToSemitones (e.octave) + interval - 12, p + e.start,
                                juce::jmin (m - e.start, gateFactor * e.length), truncatedVelocity (velocity.get(), e.velocity),
                                frame.colour, frame.undoManager);
            }
        });
    }

    void PatternGenerator::generateMelodyPattern()
    {
        CRASH_TRACER;
        GenerationFrame frame;

        if (! beginGeneration (*this, frame))
            return;

        // One grid for every chord; cells from 1024 beats on could never sound, so they are left out.
        struct Cell
        {
            double start, length;
        };

        std::vector<Cell> grid;
        const auto denominator = edit.tempoSequence.getTimeSigAt (clip.getPosition().getStart()).denominator.get();
        const auto step = denominator * melodyNoteLength.get().inBeats();
        constexpr double shortestStep = 1.0 / 256.0;

        if (step >= shortestStep)
            for (double start = 0.0; start < patternSpan; start += step)
                grid.push_back ({ start, juce::jmin (step, patternSpan - start) });

        const auto gateFactor = gate.get() / 100.0;
        const auto noteVelocity = truncatedVelocity (velocity.get(), 127.0f);

        const auto addMutedNotes = [&] (int noteNumber, double p, double m, int colour)
        {
            for (const auto& cell : grid)
            {
                if (cell.start >= m)
                    continue;

                if (auto* note = addPatternNote (*frame.sequence, noteNumber, p + cell.start, juce::jmin (m - cell.start, gateFactor * cell.length),
                                                 noteVelocity, frame.colour, frame.undoManager))
                {
                    note->setMute (true, frame.undoManager);

                    if (colour >= 0)
                        note->setColour (colour, frame.undoManager);
                }
            }
        };

        forEachItem (*this, frame, [&] (double p, ProgressionItem& item, double m, const Scale& scale, int keyRoot, int root, size_t)
        {
            const auto v = octavesToSemitones ((juce::int64) item.octave.get() + octave.get());
            const auto w = root + v;
            const auto chord = item.getChord (scale);

            if (! allNotes.get())
            {
                for (auto d : chord.getSteps (item.inversion.get()))
                {
                    addMutedNotes (w + d - 12, p, m, -1);
                    addMutedNotes (w + d, p, m, -1);
                }

                return;
            }

            juce::Array<int> chordNotes;

            for (auto g : chord.getSteps())
            {
                chordNotes.add (w + g - 12);
                chordNotes.add (w + g);
            }

            chordNotes.sort();
            const auto lowest = chordNotes.isEmpty() ? 0 : chordNotes.getFirst();
            int accepted = 0;

            for (auto passOffset : { v, v + 12, v + 24 })
            {
                for (auto u : scale.getSteps (1))
                {
                    if (accepted >= 14)
                        break;

                    const auto j = passOffset - 12 + u + keyRoot;

                    if (j >= lowest)
                    {
                        addMutedNotes (j, p, m, chordNotes.contains (j) ? 0 : 2);
                        ++accepted;
                    }
                }
            }
        });
    }

    juce::StringArray PatternGenerator::getArpStyles() const
    {
        // Beyond eight steps the arrangements run into millions; the property panel offers 2 to 8.
        const auto numSteps = juce::jlimit (0, 8, arpSteps.get());

        std::string s;

        for (int i = 0; i < numSteps; ++i)
            s += std::to_string (i);

        juce::StringArray styles;
        styles.add (s);

        if (s.size() > 1)
            while (std::next_permutation (s.begin(), s.end()))
                styles.add (s);

        if (arpUpDown.get())
        {
            for (auto& style : styles)
            {
                if (style.length() < 3)
                    continue;

                juce::String falling;

                for (int i = style.length() - 2; i >= 1; --i)
                    falling << juce::String::charToString (style[i]);

                style << falling;
            }
        }

        return styles;
    }
} // namespace ostrel::engine
