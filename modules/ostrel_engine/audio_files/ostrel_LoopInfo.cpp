#include "ostrel_LoopInfo.h"

#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

#include <cmath>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier loopInfoType ("LOOPINFO"), loopPointsType ("LOOPPOINTS"), loopPointType ("LOOPPOINT"),
            tagsType ("TAGS"), tagType ("TAG");
        const juce::Identifier numBeatsProperty ("numBeats"), denominatorProperty ("denominator"),
            numeratorProperty ("numerator"), oneShotProperty ("oneShot"), bpmProperty ("bpm"),
            rootNoteProperty ("rootNote"), inMarkerProperty ("inMarker"), outMarkerProperty ("outMarker"),
            valueProperty ("value"), typeProperty ("type"), nameProperty ("name");

        double lengthInSecondsOf (const juce::AudioFormatReader& reader)
        {
            return reader.sampleRate > 0.0 ? (double) reader.lengthInSamples / reader.sampleRate : 0.0;
        }

        /** The tempo of a number of beats over a length; 0 for a file without length. */
        double tempoOf (double beats, double lengthInSeconds)
        {
            return lengthInSeconds > 0.0 ? beats * 60.0 / lengthInSeconds : 0.0;
        }

        bool isSameFormat (const juce::AudioFormat& format, const juce::AudioFormat* known)
        {
            return known != nullptr && (&format == known || format.getFormatName() == known->getFormatName());
        }

        juce::String withoutLeadingZeros (const juce::String& s)
        {
            return s.trimCharactersAtStart ("0");
        }

        std::optional<int> tempoFromPart (const juce::String& text)
        {
            const auto digits = withoutLeadingZeros (text);
            const auto n = digits.getIntValue();

            if (n >= 51 && n <= 249 && juce::String (n) == digits)
                return n;

            return std::nullopt;
        }

        std::optional<int> noteOfName (const juce::String& name)
        {
            static const char* const names[][2] = { { "a", nullptr }, { "a#", "bb" }, { "b", nullptr }, { "c", nullptr },
                                                    { "c#", "db" },   { "d", nullptr }, { "d#", "eb" },  { "e", nullptr },
                                                    { "f", nullptr }, { "f#", "gb" },   { "g", nullptr }, { "g#", "ab" } };

            for (int i = 0; i < 12; ++i)
                for (auto* n : names[i])
                    if (n != nullptr && name == n)
                        return 57 + i;

            return std::nullopt;
        }
    } // namespace

    //==============================================================================
    LoopInfo::LoopInfo (Engine& e)
        : engine (e)
        , state (loopInfoType)
    {
        fillInMissingProperties();
    }

    LoopInfo::LoopInfo (Engine& e, const juce::File& file)
        : engine (e)
        , state (loopInfoType)
    {
        auto& formats = engine.getAudioFileFormatManager().getReadFormatManager();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());

        if (format == nullptr)
            return;

        auto in = std::make_unique<juce::FileInputStream> (file);

        if (! in->openedOk())
            return;

        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (in.release(), true));

        if (reader != nullptr)
            importMetadata (*reader, *format, file.getFullPathName());
    }

    LoopInfo::LoopInfo (Engine& e, juce::AudioFormatReader* reader, juce::AudioFormat* format, const juce::File& file)
        : engine (e)
        , state (loopInfoType)
    {
        if (reader != nullptr && format != nullptr)
            importMetadata (*reader, *format, file == juce::File() ? juce::String() : file.getFullPathName());
    }

    LoopInfo::LoopInfo (Engine& e, const juce::ValueTree& v, juce::UndoManager* um)
        : engine (e)
        , state (v.isValid() ? v : juce::ValueTree (loopInfoType))
        , undoManager (um)
        , hasParent (state.getParent().isValid())
    {
        fillInMissingProperties();
    }

    LoopInfo::LoopInfo (const LoopInfo& other)
        : engine (other.engine)
        , state (loopInfoType)
    {
        copyFrom (other);
    }

    LoopInfo& LoopInfo::operator= (const LoopInfo& other)
    {
        if (this != &other)
            copyFrom (other);

        return *this;
    }

    LoopInfo::~LoopInfo() = default;

    //==============================================================================
    double LoopInfo::getNumBeats() const
    {
        const juce::ScopedLock sl (lock);
        return state.getProperty (numBeatsProperty);
    }

    int LoopInfo::getDenominator() const
    {
        const juce::ScopedLock sl (lock);
        return state.getProperty (denominatorProperty);
    }

    int LoopInfo::getNumerator() const
    {
        const juce::ScopedLock sl (lock);
        return state.getProperty (numeratorProperty);
    }

    bool LoopInfo::isOneShot() const
    {
        const juce::ScopedLock sl (lock);
        return state.getProperty (oneShotProperty);
    }

    int LoopInfo::getRootNote() const
    {
        const juce::ScopedLock sl (lock);
        return state.getProperty (rootNoteProperty);
    }

    std::int64_t LoopInfo::getInMarker() const
    {
        const juce::ScopedLock sl (lock);
        return (juce::int64) state.getProperty (inMarkerProperty);
    }

    std::int64_t LoopInfo::getOutMarker() const
    {
        const juce::ScopedLock sl (lock);
        return (juce::int64) state.getProperty (outMarkerProperty);
    }

    bool LoopInfo::isLoopable() const
    {
        const juce::ScopedLock sl (lock);
        return ! isOneShot() && getNumBeats() > 0.0 && getDenominator() > 0 && getNumerator() > 0;
    }

    double LoopInfo::getBeatsPerSecond (const AudioFileInfo& info) const
    {
        CRASH_TRACER;
        const juce::ScopedLock sl (lock);

        if (info.sampleRate != 0.0)
        {
            const auto in = getInMarker();
            auto out = getOutMarker();

            if (out == -1 || out > info.lengthInSamples)
                out = info.lengthInSamples;

            if (out > 0)
            {
                const auto seconds = (double) (out - in) / info.sampleRate;

                if (seconds > 0.0)
                    return getNumBeats() / seconds;
            }
        }

        return 2.0;
    }

    //==============================================================================
    void LoopInfo::setIntProperty (const juce::Identifier& id, int value)
    {
        const juce::ScopedLock sl (lock);
        duplicateIfShared();
        state.setProperty (id, value, undoManager);
    }

    void LoopInfo::setDoubleProperty (const juce::Identifier& id, double value)
    {
        const juce::ScopedLock sl (lock);
        duplicateIfShared();
        state.setProperty (id, value, undoManager);
    }

    void LoopInfo::setInt64Property (const juce::Identifier& id, std::int64_t value)
    {
        const juce::ScopedLock sl (lock);
        duplicateIfShared();
        state.setProperty (id, (juce::int64) value, undoManager);
    }

    void LoopInfo::setOneShot (bool oneShot)
    {
        const juce::ScopedLock sl (lock);
        duplicateIfShared();
        state.setProperty (oneShotProperty, oneShot, undoManager);
    }

    void LoopInfo::setBpm (double bpm, const AudioFileInfo& info)
    {
        const juce::ScopedLock sl (lock);

        if (info.sampleRate == 0.0 || bpm < 30.0 || bpm > 1000.0)
            return;

        const auto current = getBeatsPerSecond (info) * 60.0;

        if (current != 0.0)
        {
            if (bpm != current)
                setDoubleProperty (numBeatsProperty, std::max (1.0, getNumBeats() * bpm / current));
        }
        else
        {
            const auto seconds = info.sampleRate > 0.0 ? (double) info.lengthInSamples / info.sampleRate : 0.0;
            setDoubleProperty (numBeatsProperty, seconds / 60.0 * bpm);
        }
    }

    //==============================================================================
    int LoopInfo::getNumLoopPoints() const
    {
        const juce::ScopedLock sl (lock);
        return state.getChildWithName (loopPointsType).getNumChildren();
    }

    LoopInfo::LoopPoint LoopInfo::getLoopPoint (int index) const
    {
        const juce::ScopedLock sl (lock);
        const auto point = state.getChildWithName (loopPointsType).getChild (index);

        if (! point.isValid())
            return {};

        return { (juce::int64) point.getProperty (valueProperty), (int) point.getProperty (typeProperty) };
    }

    void LoopInfo::addLoopPoint (std::int64_t position, int type)
    {
        const juce::ScopedLock sl (lock);
        duplicateIfShared();

        juce::ValueTree point (loopPointType);
        point.setProperty (valueProperty, (juce::int64) position, nullptr);
        point.setProperty (typeProperty, type, nullptr);
        getOrCreateChild (loopPointsType).appendChild (point, undoManager);
    }

    void LoopInfo::changeLoopPoint (int index, std::int64_t position, int type)
    {
        const juce::ScopedLock sl (lock);
        duplicateIfShared();

        auto point = state.getChildWithName (loopPointsType).getChild (index);

        if (point.isValid())
        {
            point.setProperty (valueProperty, (juce::int64) position, undoManager);
            point.setProperty (typeProperty, type, undoManager);
        }
    }

    void LoopInfo::deleteLoopPoint (int index)
    {
        const juce::ScopedLock sl (lock);
        duplicateIfShared();

        auto points = state.getChildWithName (loopPointsType);

        if (! points.isValid())
            return;

        points.removeChild (index, undoManager);

        if (points.getNumChildren() == 0)
            state.removeChild (points, undoManager);
    }

    int LoopInfo::getNumTags() const
    {
        const juce::ScopedLock sl (lock);
        return state.getChildWithName (tagsType).getNumChildren();
    }

    juce::String LoopInfo::getTag (int index) const
    {
        const juce::ScopedLock sl (lock);
        return state.getChildWithName (tagsType).getChild (index).getProperty (nameProperty).toString();
    }

    void LoopInfo::addTag (const juce::String& tag)
    {
        const juce::ScopedLock sl (lock);
        duplicateIfShared();

        juce::ValueTree t (tagType);
        t.setProperty (nameProperty, tag, nullptr);
        getOrCreateChild (tagsType).appendChild (t, undoManager);
    }

    void LoopInfo::addTags (const juce::StringArray& tags)
    {
        const juce::ScopedLock sl (lock);

        for (auto& t : tags)
            addTag (t);
    }

    //==============================================================================
    void LoopInfo::copyFrom (const juce::ValueTree& other)
    {
        const juce::ScopedLock sl (lock);

        duplicateIfShared();

        if (state.getParent().isValid())
        {
            state.copyPropertiesAndChildrenFrom (other, undoManager);
        }
        else
        {
            state = other.createCopy();
            hasParent = false;
        }
    }

    void LoopInfo::copyFrom (const LoopInfo& other)
    {
        juce::ValueTree otherState;

        {
            const juce::ScopedLock sl (other.lock);
            otherState = other.state.createCopy();
        }

        copyFrom (otherState);
    }

    //==============================================================================
    std::optional<float> LoopInfo::tempoFromCueLabel (const juce::StringPairArray& metadata)
    {
        const auto label = metadata.getValue ("CueLabel0Text", {});

        if (label.isEmpty() || ! label.contains ("Tempo:"))
            return std::nullopt;

        const auto tempo = label.fromFirstOccurrenceOf ("Tempo: ", false, false).getFloatValue();

        if (tempo >= 50.0f && tempo <= 250.0f)
            return tempo;

        return std::nullopt;
    }

    std::optional<int> LoopInfo::tempoFromFileName (const juce::String& name)
    {
        auto parts = juce::StringArray::fromTokens (name.replaceCharacter (' ', '_').replaceCharacter ('-', '_'), "_", {});

        for (int i = parts.size(); --i >= 0;)
        {
            const auto& part = parts[i];

            if (part.containsIgnoreCase ("bpm"))
            {
                auto text = part;

                for (int at; (at = text.indexOfIgnoreCase ("bpm")) >= 0;)
                    text = text.replaceSection (at, 3, {});

                if (auto tempo = tempoFromPart (text.trim()))
                    return tempo;
            }
        }

        for (int i = parts.size(); --i >= 0;)
            if (auto tempo = tempoFromPart (parts[i]))
                return tempo;

        return std::nullopt;
    }

    std::optional<int> LoopInfo::keyFromFileName (const juce::String& name)
    {
        auto parts = juce::StringArray::fromTokens (name.replaceCharacter (' ', '_').toLowerCase(), "_", {});

        for (int i = parts.size(); --i >= 0;)
        {
            auto part = parts[i];

            if (part.endsWith ("min") || part.endsWith ("maj"))
                part = part.dropLastCharacters (3);
            else if (part.endsWith ("m"))
                part = part.dropLastCharacters (1);

            if (auto note = noteOfName (part))
                return note;
        }

        return std::nullopt;
    }

    //==============================================================================
    void LoopInfo::fillInMissingProperties()
    {
        auto setIfMissing = [this] (const juce::Identifier& id, const juce::var& value)
        {
            if (! state.hasProperty (id))
                state.setProperty (id, value, nullptr);
        };

        setIfMissing (numBeatsProperty, 0.0);
        setIfMissing (denominatorProperty, 0);
        setIfMissing (numeratorProperty, 0);
        setIfMissing (oneShotProperty, 0);
        setIfMissing (bpmProperty, 0);
        setIfMissing (rootNoteProperty, -1);
        setIfMissing (inMarkerProperty, 0);
        setIfMissing (outMarkerProperty, -1);
    }

    void LoopInfo::duplicateIfShared()
    {
        // A tree inside a parent is also referenced by that parent, so only references beyond
        // it make the tree shared.
        auto parent = state.getParent();
        const int ownReferences = parent.isValid() ? 2 : 1;

        if (state.getReferenceCount() <= ownReferences)
            return;

        auto copy = state.createCopy();

        if (hasParent && parent.isValid())
        {
            const auto index = parent.indexOf (state);
            parent.removeChild (index, undoManager);
            parent.addChild (copy, index, undoManager);
        }

        state = copy;
    }

    juce::ValueTree LoopInfo::getOrCreateChild (const juce::Identifier& type)
    {
        auto child = state.getChildWithName (type);

        if (! child.isValid())
        {
            child = juce::ValueTree (type);
            state.appendChild (child, undoManager);
        }

        return child;
    }

    //==============================================================================
    bool LoopInfo::importStoredLoopInfo (const juce::StringPairArray& metadata)
    {
        const auto stored = metadata.getValue ("ostrel loop info", {});

        if (stored.isEmpty())
            return false;

        if (auto xml = juce::parseXML (stored))
        {
            auto tree = juce::ValueTree::fromXml (*xml);

            if (tree.isValid())
                copyFrom (tree);
        }

        return true;
    }

    void LoopInfo::importAcidValues (const juce::StringPairArray& metadata, double lengthInSeconds, bool useMidiUnityNote)
    {
        int root = metadata.getValue ("acid root set", {}) == "1" ? metadata.getValue ("acid root note", {}).getIntValue() : -1;

        if (useMidiUnityNote && root == -1)
            if (const auto unity = metadata.getValue ("MidiUnityNote", {}).getIntValue(); unity != 0)
                root = unity;

        const auto beats = metadata.getValue ("acid beats", {}).getDoubleValue();

        setIntProperty (rootNoteProperty, root);
        setDoubleProperty (numBeatsProperty, beats);
        setOneShot (metadata.getValue ("acid one shot", {}) == "1");
        setIntProperty (denominatorProperty, metadata.getValue ("acid denominator", {}).getIntValue());
        setIntProperty (numeratorProperty, metadata.getValue ("acid numerator", {}).getIntValue());
        setDoubleProperty (bpmProperty, tempoOf (beats, lengthInSeconds));
    }

    void LoopInfo::importMetadata (juce::AudioFormatReader& reader, juce::AudioFormat& format, const juce::String& filePath)
    {
        const juce::ScopedLock sl (lock);

        auto& formats = engine.getAudioFileFormatManager();
        const auto& metadata = reader.metadataValues;
        const auto length = lengthInSecondsOf (reader);

        if (isSameFormat (format, formats.getAiffFormat()))
        {
            const auto beats = metadata.getValue ("apple beats", {}).getDoubleValue();

            setIntProperty (rootNoteProperty, metadata.getValue ("apple root set", {}) == "1"
                                                  ? metadata.getValue ("apple root note", {}).getIntValue()
                                                  : -1);
            setOneShot (metadata.getValue ("apple one shot", {}) == "1");
            setIntProperty (denominatorProperty, metadata.getValue ("apple denominator", {}).getIntValue());
            setIntProperty (numeratorProperty, metadata.getValue ("apple numerator", {}).getIntValue());
            setDoubleProperty (numBeatsProperty, beats);
            setDoubleProperty (bpmProperty, tempoOf (beats, length));

            auto tags = juce::StringArray::fromTokens (metadata.getValue ("apple tag", {}), ";", {});
            tags.add (metadata.getValue ("apple key", {}));

            for (auto& t : tags)
                if (t.trim().isNotEmpty())
                    addTag (t);
        }
        else if (isSameFormat (format, formats.getWavFormat()))
        {
            if (! importStoredLoopInfo (metadata))
                importAcidValues (metadata, length, true);
        }
        else
        {
            const auto keys = metadata.getAllKeys();

            if (! keys.contains ("acid beats", true) && ! keys.contains ("acid numerator", true))
            {
                if (keys.contains ("MidiUnityNote", true))
                    if (const auto unity = metadata.getValue ("MidiUnityNote", {}).getIntValue(); unity > 0)
                        setIntProperty (rootNoteProperty, unity);
            }
            else
            {
                importAcidValues (metadata, length, false);
            }
        }

        if (filePath.isNotEmpty() && (float) state.getProperty (bpmProperty) < 0.001f)
            guessFromFileName (filePath, reader);

        fillInMissingProperties();
    }

    bool LoopInfo::guessFromFileName (const juce::String& filePath, juce::AudioFormatReader& reader)
    {
        const auto length = lengthInSecondsOf (reader);

        if (length <= 1.0 || length > 60.0)
            return false;

        auto name = filePath.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);

        if (name.containsChar ('.'))
            name = name.upToLastOccurrenceOf (".", false, false);

        double tempo = 0.0;

        if (auto cueTempo = tempoFromCueLabel (reader.metadataValues))
            tempo = *cueTempo;
        else if (auto nameTempo = tempoFromFileName (name))
            tempo = *nameTempo;
        else
            return false;

        const auto beats = tempo / 60.0 * length;
        const auto r = std::fmod (beats, 4.0);

        if (r < 0.0 || (r > (double) 0.1f && r < (double) 3.9f) || r > 4.0)
            return false;

        setDoubleProperty (numBeatsProperty, beats);
        setOneShot (false);
        setIntProperty (denominatorProperty, 4);
        setIntProperty (numeratorProperty, 4);
        setDoubleProperty (bpmProperty, beats * 60.0 / length);

        if (auto key = keyFromFileName (name))
            setIntProperty (rootNoteProperty, *key);

        return true;
    }
} // namespace ostrel::engine
