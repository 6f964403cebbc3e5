#include "ostrel_MidiClip.h"

#include <cmath>
#include <ostrel_engine/midi/ostrel_MidiControllerEvent.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/midi/ostrel_MidiSysexEvent.h>
#include <ostrel_engine/midi/ostrel_PatternGenerator.h>
#include <ostrel_engine/model/clips/ostrel_ClipLevel.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_CompManager.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_QuantisationType.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier QUANTISATION ("QUANTISATION"), GROOVE ("GROOVE"), SEQUENCE ("SEQUENCE"), TAKES ("TAKES"),
                NOTE ("NOTE"), CONTROL ("CONTROL"), SYSEX ("SYSEX");
            const juce::Identifier mute ("mute"), loopStartBeats ("loopStartBeats"), loopLengthBeats ("loopLengthBeats"),
                currentTake ("currentTake"), current ("current"), quantisation ("quantisation"), type ("type"), volDb ("volDb"),
                mpeMode ("mpeMode"), loopedSequenceType ("loopedSequenceType"), grooveStrength ("grooveStrength"), length ("length"),
                offset ("offset"), channelNumber ("channelNumber"), b ("b"), l ("l"), time ("time");
        } // namespace IDs

        const juce::Identifier patternGeneratorType ("PATTERNGENERATOR");

        template <typename... Identifiers>
        bool isAnyOf (const juce::Identifier& id, const Identifiers&... candidates)
        {
            return ((id == candidates) || ...);
        }
    } // namespace

    MidiClip::MidiClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : Clip (v, owner, id, Type::midi)
        , level (std::make_shared<ClipLevel> (state, &edit.getUndoManager(), IDs::volDb, juce::Identifier(), IDs::mute))
    {
        auto* um = &edit.getUndoManager();

        quantisation = std::make_unique<QuantisationType> (state.getOrCreateChildWithName (IDs::QUANTISATION, um), um);

        // Older clips kept the grid's name in a property of their own.
        if (state.hasProperty (IDs::quantisation))
            quantisation->type = state.getProperty (IDs::quantisation).toString();

        loopStartBeats.referTo (state, IDs::loopStartBeats, um);
        loopLengthBeats.referTo (state, IDs::loopLengthBeats, um);
        currentTake.referTo (state, IDs::currentTake, um);

        auto grooveState = state.getOrCreateChildWithName (IDs::GROOVE, um);
        grooveTemplate.referTo (grooveState, IDs::current, um);

        if (auto generatorState = state.getChildWithName (patternGeneratorType); generatorState.isValid())
            patternGenerator = createPatternGenerator (*this, generatorState);
    }

    MidiClip::~MidiClip()
    {
        notifyListenersOfDeletion();
        compManager = nullptr;
        patternGenerator.reset();
        cachedLoopedSequence.reset();
        takeLists.clear();
        quantisation.reset();
    }

    void MidiClip::initialise()
    {
        Clip::initialise();

        auto* um = &edit.getUndoManager();
        auto takes = state.getChildWithName (IDs::TAKES);

        if (takes.isValid() && takes.getNumChildren() > 0)
        {
            takeLists.clear();

            for (const auto& take : takes)
                addTakeList (take);
        }
        else
        {
            auto sequence = state.getChildWithName (IDs::SEQUENCE);

            if (! sequence.isValid())
            {
                sequence = MidiList::createDefaultState();
                state.appendChild (sequence, um);
            }

            addTakeList (sequence);
            currentTake = 0;
        }
    }

    void MidiClip::addTakeList (const juce::ValueTree& sequenceState)
    {
        if (! sequenceState.hasType (IDs::SEQUENCE))
            return;

        for (auto* list : takeLists)
            if (list->state == sequenceState)
                return;

        takeLists.add (new MidiList (sequenceState, &edit.getUndoManager()));
    }

    bool MidiClip::canBeAddedTo (ClipOwner& owner)
    {
        return isAudioTrackOwner (owner);
    }

    bool MidiClip::isMuted() const
    {
        return level->mute.get();
    }

    void MidiClip::setMuted (bool shouldBeMuted)
    {
        level->mute = shouldBeMuted;
    }

    void MidiClip::setUsesGlobalLaunchQuantisation (bool useGlobal)
    {
        state.setProperty ("useClipLaunchQuantisation", ! useGlobal, &edit.getUndoManager());
    }

    bool MidiClip::usesGlobalLaunchQuantisation() const
    {
        return ! (bool) state.getProperty ("useClipLaunchQuantisation");
    }

    juce::Colour MidiClip::getDefaultColour() const
    {
        return juce::Colours::red.withHue (1.0f / 3.0f);
    }

    juce::String MidiClip::getSelectableDescription()
    {
        return TRANS ("MIDI Clip") + " - \"" + getName() + "\"";
    }

    PatternGenerator* MidiClip::getPatternGenerator()
    {
        if (! state.getChildWithName (patternGeneratorType).isValid())
            state.appendChild (juce::ValueTree (patternGeneratorType), &edit.getUndoManager());

        return patternGenerator.get();
    }

    //==============================================================================
    void MidiClip::setCurrentTake (int takeIndex)
    {
        if (takeIndex != currentTake.get() && juce::isPositiveAndBelow (takeIndex, takeLists.size()))
            currentTake = takeIndex;
    }

    int MidiClip::getNumTakes (bool includeComps)
    {
        if (includeComps)
            return takeLists.size();

        return hasTakes() ? getCompManager().getNumTakes() : 0;
    }

    MidiCompManager& MidiClip::getCompManager()
    {
        if (compManager == nullptr)
        {
            auto manager = getOrCreateCompManager (edit.engine.getCompManagerRegistry(), *this);

            if (auto* midiManager = dynamic_cast<MidiCompManager*> (manager.get()))
            {
                compManager = midiManager;
                compManager->initialise();
            }
        }

        // The registry makes a MIDI comp manager for every MIDI clip.
        jassert (compManager != nullptr);
        return *compManager;
    }

    //==============================================================================
    MidiList& MidiClip::getSequence() const
    {
        if (takeLists.isEmpty())
        {
            static MidiList emptyList;
            return emptyList;
        }

        // A take number out of range (a hand-edited file) falls back to the first take.
        return *takeLists[juce::isPositiveAndBelow (currentTake.get(), takeLists.size()) ? currentTake.get() : 0];
    }

    MidiList& MidiClip::getSequenceLooped()
    {
        CRASH_TRACER;

        if (! isLooping())
            return getSequence();

        if (cachedLoopedSequence == nullptr)
            cachedLoopedSequence = createLoopedSequence (*this, getSequence());

        return *cachedLoopedSequence;
    }

    std::unique_ptr<MidiList> MidiClip::createLoopedSequence (const MidiClip& clip, const MidiList& source)
    {
        const auto loopStart = clip.getLoopStartBeats().inBeats();
        const auto loopLength = clip.getLoopLengthBeats().inBeats();
        jassert (loopLength > 0.0);

        juce::ValueTree looped (IDs::SEQUENCE);

        if (loopLength > 0.0)
        {
            const auto repetitions = static_cast<int> (std::ceil (clip.getOffsetInBeats().inBeats() / loopLength))
                                     + static_cast<int> (std::ceil (clip.getLengthInBeats().inBeats() / loopLength));

            for (int d = 0; d < repetitions; ++d)
            {
                const auto h = d * loopLength, e = (d + 1) * loopLength;

                for (auto* n : source.getNotes())
                {
                    auto o = n->getStartBeat().inBeats() - loopStart + h;
                    auto m = n->getLengthBeats().inBeats();

                    if (h > o)
                    {
                        m -= h - o;
                        o = h;
                    }

                    if (o + m > e)
                        m -= o + m - e;

                    if (h <= o && o < e && m > 0.0)
                    {
                        auto copy = n->state.createCopy();
                        copy.setProperty (IDs::b, o, nullptr);
                        copy.setProperty (IDs::l, m, nullptr);
                        looped.appendChild (copy, nullptr);
                    }
                }

                for (auto* s : source.getSysexEvents())
                {
                    const auto t = s->getMessage().getTimeStamp() - loopStart + h;

                    if (h <= t && t < e)
                    {
                        auto copy = s->state.createCopy();
                        copy.setProperty (IDs::time, t, nullptr);
                        looped.appendChild (copy, nullptr);
                    }
                }

                for (auto* c : source.getControllerEvents())
                {
                    const auto t = c->getBeatPosition().inBeats() - loopStart + h;

                    if (h <= t && t < e)
                    {
                        auto copy = c->state.createCopy();
                        copy.setProperty (IDs::b, t, nullptr);
                        looped.appendChild (copy, nullptr);
                    }
                }
            }
        }

        auto list = std::make_unique<MidiList> (looped, nullptr);
        list->setMidiChannel (source.getMidiChannel());
        return list;
    }

    void MidiClip::clearCachedLoopedSequence()
    {
        cachedLoopedSequence.reset();
        Clip::changed();
    }

    //==============================================================================
    void MidiClip::setQuantisation (const QuantisationType& other)
    {
        if (other.getTypeName (false) == quantisation->getTypeName (false))
            return;

        quantisation->amount = other.amount.get();
        quantisation->type = other.type.get();
    }

    //==============================================================================
    void MidiClip::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree == state)
        {
            if (property == IDs::currentTake)
            {
                currentTake.forceUpdateOfCachedValue();
                clearCachedLoopedSequence();
            }
            else if (isAnyOf (property, IDs::mute, IDs::volDb, IDs::mpeMode, IDs::loopStartBeats, IDs::loopLengthBeats,
                              IDs::loopedSequenceType, IDs::grooveStrength, IDs::length, IDs::offset))
            {
                clearCachedLoopedSequence();
            }
        }
        else if (tree.hasType (IDs::NOTE) || tree.hasType (IDs::CONTROL) || tree.hasType (IDs::SYSEX) || tree.hasType (IDs::QUANTISATION)
                 || (tree.hasType (IDs::SEQUENCE) && property == IDs::channelNumber)
                 || (tree.hasType (IDs::GROOVE) && property == IDs::current))
        {
            clearCachedLoopedSequence();
            return;
        }

        Clip::valueTreePropertyChanged (tree, property);
    }

    void MidiClip::valueTreeChildAdded (juce::ValueTree& parentTree, juce::ValueTree& child)
    {
        if (parentTree == state && child.hasType (patternGeneratorType))
        {
            patternGenerator = createPatternGenerator (*this, child);
            return;
        }

        if (parentTree.hasType (IDs::SEQUENCE))
            clearCachedLoopedSequence();
        else if (child.hasType (IDs::SEQUENCE) && (parentTree == state || parentTree.getParent() == state))
            addTakeList (child);
    }

    void MidiClip::valueTreeChildRemoved (juce::ValueTree& parentTree, juce::ValueTree& child, int)
    {
        if (parentTree == state && child.hasType (patternGeneratorType))
        {
            if (patternGenerator != nullptr && patternGenerator->state == child)
                patternGenerator.reset();

            return;
        }

        if (parentTree.hasType (IDs::SEQUENCE))
        {
            clearCachedLoopedSequence();
        }
        else if (child.hasType (IDs::SEQUENCE) && (parentTree == state || parentTree.getParent() == state))
        {
            for (int i = takeLists.size(); --i >= 0;)
            {
                if (takeLists.getUnchecked (i)->state == child)
                {
                    takeLists.remove (i);
                    break;
                }
            }
        }
    }
} // namespace ostrel::engine
