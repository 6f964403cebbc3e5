#include "ostrel_ClipOwner.h"

#include <cmath>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier AUTOMATIONTRACK ("AUTOMATIONTRACK"), PLUGIN ("PLUGIN"), OUTPUTDEVICES ("OUTPUTDEVICES"),
                LFOS ("LFOS"), MIDICLIP ("MIDICLIP"), AUDIOCLIP ("AUDIOCLIP"), EDITCLIP ("EDITCLIP");
            const juce::Identifier start ("start"), length ("length"), offset ("offset"), name ("name"), sync ("sync"),
                autoTempo ("autoTempo");
        } // namespace IDs

        struct OwnerChildComparator
        {
            static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) { return compareOwnerChildren (a, b); }
        };

        void sortOwnerChildren (juce::ValueTree& ownerState, juce::UndoManager* um)
        {
            OwnerChildComparator comparator;
            ownerState.sort (comparator, um, true);
        }

        bool isPerformingUndoRedo (Edit& edit)
        {
            return edit.getUndoManager().isPerformingUndoRedo();
        }

        void switchOffFreezes (ClipOwner& owner, bool includeGroupFreeze)
        {
            if (auto* track = dynamic_cast<Track*> (&owner))
            {
                track->setFrozen (false, Track::FreezeKind::individual);

                if (includeGroupFreeze)
                    track->setFrozen (false, Track::FreezeKind::group);
            }
        }

        constexpr double maximumStart = Clip::maximumStartTime;
    } // namespace

    //==============================================================================
    /** The clip objects of the clip children of an owner's element, in child order. */
    class ClipOwner::ClipList : public ValueTreeObjectList<Clip>
        , private juce::AsyncUpdater
    {
    public:
        ClipList (ClipOwner& o, Edit& e, const juce::ValueTree& ownerState)
            : ValueTreeObjectList<Clip> (ownerState)
            , edit (e)
            , owner (o)
        {
            rebuildObjects();
            loadFinishedCallback = std::make_unique<Edit::LoadFinishedCallback<ClipList>> (*this, edit);
        }

        ~ClipList() override
        {
            for (auto* clip : objects)
            {
                clip->flushStateToValueTree();
                clip->setParent (nullptr);
            }

            freeObjects();
            loadFinishedCallback.reset();
            cancelPendingUpdate();
        }

        bool isSuitableType (const juce::ValueTree& v) const override
        {
            return Clip::isClipState (v);
        }

        Clip* createNewObject (const juce::ValueTree& v) override
        {
            auto clip = findOrCreateClip (v, owner);

            if (clip == nullptr)
                return nullptr;

            owner.onClipCreated (*clip);
            clip->incReferenceCount();
            return clip.get();
        }

        void deleteObject (Clip* clip) override
        {
            clip->decReferenceCount();
        }

        void newObjectAdded (Clip* clip) override
        {
            if (clip->type != TrackItem::Type::unknown)
            {
                owner.onClipListChanged();
                scheduleResortUnlessLoadingOrUndoing();
            }

            if (! isPerformingUndoRedo (edit))
                edit.engine.getEngineBehaviour().newClipAdded (*clip, false);
        }

        void objectRemoved (Clip* clip) override
        {
            if (clip->type == TrackItem::Type::unknown)
                return;

            owner.onClipListChanged();
            scheduleResortUnlessLoadingOrUndoing();
        }

        void objectOrderChanged() override
        {
            owner.onClipOrderChanged();
            scheduleResortUnlessLoadingOrUndoing();
        }

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (! Clip::isClipState (tree) || (property != IDs::start && property != IDs::length))
                return;

            if (! isPerformingUndoRedo (edit))
                triggerAsyncUpdate();

            owner.onClipMoved();
        }

        void editFinishedLoading()
        {
            loadFinishedCallback.reset();
            owner.onClipMoved();
        }

        Edit& edit;
        ClipOwner& owner;

    private:
        std::unique_ptr<Edit::LoadFinishedCallback<ClipList>> loadFinishedCallback;

        void scheduleResortUnlessLoadingOrUndoing()
        {
            if (! edit.isLoading() && ! isPerformingUndoRedo (edit))
                triggerAsyncUpdate();
        }

        void handleAsyncUpdate() override
        {
            sortOwnerChildren (parent, &edit.getUndoManager());
        }
    };

    //==============================================================================
    ClipOwner::ClipOwner() = default;

    ClipOwner::~ClipOwner()
    {
        // Owners delete the list in their own destructors; this only catches what's left.
        clipList.reset();
    }

    juce::Array<Clip*> ClipOwner::getClips() const
    {
        if (clipList == nullptr)
            return {};

        return clipList->objects;
    }

    void ClipOwner::initialiseClipList (Edit& edit, const juce::ValueTree& ownerState)
    {
        if (clipList != nullptr)
            return;

        if (! isPerformingUndoRedo (edit))
        {
            auto v = ownerState;
            sortOwnerChildren (v, &edit.getUndoManager());
        }

        clipList = std::make_unique<ClipList> (*this, edit, ownerState);
    }

    void ClipOwner::deleteClipList()
    {
        clipList.reset();
    }

    //==============================================================================
    int getOwnerChildRank (const juce::ValueTree& v)
    {
        const auto type = v.getType();

        if (type == IDs::AUTOMATIONTRACK)
            return 0;

        if (Clip::isClipState (type))
            return 1;

        if (type == IDs::PLUGIN)
            return 2;

        if (type == IDs::OUTPUTDEVICES)
            return 3;

        if (type == IDs::LFOS)
            return 4;

        return -1;
    }

    int compareOwnerChildren (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        const auto rankA = getOwnerChildRank (a), rankB = getOwnerChildRank (b);

        if (rankA != rankB)
            return rankA < rankB ? -1 : 1;

        if (Clip::isClipState (a) && Clip::isClipState (b))
        {
            const double startA = a.getProperty (IDs::start), startB = b.getProperty (IDs::start);
            return startA < startB ? -1 : (startB < startA ? 1 : 0);
        }

        return 0;
    }

    bool isAudioTrackOwner (ClipOwner& owner)
    {
        return dynamic_cast<AudioTrack*> (&owner) != nullptr;
    }

    //==============================================================================
    Clip* insertClipWithState (ClipOwner& owner, juce::ValueTree clipState)
    {
        CRASH_TRACER;

        if (! clipState.isValid())
            return nullptr;

        auto& edit = owner.getOwnerEdit();
        auto& behaviour = edit.engine.getEngineBehaviour();

        if (clipState.hasType (IDs::MIDICLIP))
        {
            if (! clipState.hasProperty (IDs::sync))
                clipState.setProperty (IDs::sync, behaviour.shouldRemapMidiOnTempoChange() ? 0 : 1, nullptr);
        }
        else if (clipState.hasType (IDs::AUDIOCLIP) || clipState.hasType (IDs::EDITCLIP))
        {
            if (! clipState.hasProperty (IDs::sync))
            {
                const bool followsTempo = static_cast<bool> (clipState.getProperty (IDs::autoTempo))
                                              ? behaviour.shouldRemapAutoTempoOnTempoChange()
                                              : behaviour.shouldRemapAudioOnTempoChange();
                clipState.setProperty (IDs::sync, followsTempo ? 0 : 1, nullptr);
            }
        }

        if (owner.getClips().size() >= behaviour.getEditLimits().maxClipsInTrack)
        {
            edit.engine.getUIBehaviour().showWarningMessage (TRANS ("Can't add any more clips to this track!"));
            return nullptr;
        }

        owner.getOwnerState().appendChild (clipState, &edit.getUndoManager());

        Clip* newClip = nullptr;

        for (auto* c : owner.getClips())
            if (c->state == clipState)
                newClip = c;

        if (newClip == nullptr)
            return nullptr;

        if (auto* track = dynamic_cast<AudioTrack*> (&owner))
        {
            const auto defaultColour = newClip->getDefaultColour();

            if (newClip->getColour() == defaultColour)
            {
                const auto trackColour = track->getColour();
                const auto hue = trackColour.getAlpha() != 0
                                     ? trackColour.getHue()
                                     : static_cast<float> (track->getIndexInEditTrackList() % 18) / 18.0f;

                newClip->setColour (defaultColour.withHue (hue));
            }
        }

        return newClip;
    }

    Clip* insertClipWithState (ClipOwner& owner, const juce::ValueTree& stateToUse, const juce::String& name, TrackItem::Type type, ClipPosition position, DeleteExistingClips deleteExisting)
    {
        CRASH_TRACER;

        if (position.getStart().inSeconds() >= maximumStart)
            return nullptr;

        switchOffFreezes (owner, false);

        if (deleteExisting == DeleteExistingClips::yes)
            deleteRegion (owner, position.time);

        auto& edit = owner.getOwnerEdit();
        const auto newID = edit.createNewItemID();

        auto tree = stateToUse;

        if (! tree.isValid())
        {
            const auto elementType = TrackItem::typeToIdentifier (type);

            if (elementType.isNull())
                return nullptr;

            tree = juce::ValueTree (elementType);
        }

        setNewClipProperties (tree, name, newID, position);
        return insertClipWithState (owner, tree);
    }

    Clip* insertNewClip (ClipOwner& owner, TrackItem::Type type, const juce::String& name, ClipPosition position)
    {
        return insertClipWithState (owner, {}, name, type, position, DeleteExistingClips::no);
    }

    juce::ReferenceCountedObjectPtr<MidiClip> insertMidiClip (ClipOwner& owner, const juce::String& name, core::TimeRange range)
    {
        // An audio track that gets its first MIDI clip shows the editors' default note range.
        if (auto* track = dynamic_cast<AudioTrack*> (&owner))
        {
            bool hasMidiClip = false;

            for (auto* c : track->getClips())
                hasMidiClip = hasMidiClip || dynamic_cast<MidiClip*> (c) != nullptr;

            if (! hasMidiClip)
                track->resetMidiViewRange();
        }

        return dynamic_cast<MidiClip*> (insertNewClip (owner, TrackItem::Type::midi, name, { range, {} }));
    }

    juce::Array<Clip*> deleteRegion (ClipOwner& owner, core::TimeRange range)
    {
        CRASH_TRACER;

        switchOffFreezes (owner, true);

        juce::ReferenceCountedArray<Clip> overlapping;

        for (auto* c : owner.getClips())
        {
            const auto pos = c->getPosition();

            if (range.getStart() < pos.getEnd() && range.getEnd() > pos.getStart())
                overlapping.add (c);
        }

        juce::Array<Clip*> created;

        for (int i = overlapping.size(); --i >= 0;)
            created.addArray (deleteRegion (*overlapping.getUnchecked (i), range));

        return created;
    }

    juce::Array<Clip*> deleteRegion (Clip& clip, core::TimeRange range)
    {
        CRASH_TRACER;

        Clip::Ptr keepAlive (&clip);
        juce::Array<Clip*> created;

        if (auto* owner = clip.getParent())
            switchOffFreezes (*owner, true);

        const auto pos = clip.getPosition();

        if (pos.getStart() >= range.getStart() && pos.getEnd() <= range.getEnd())
        {
            clip.removeFromParent();
        }
        else if (pos.getStart() < range.getStart() && pos.getEnd() > range.getEnd())
        {
            if (auto* newClip = split (clip, range.getStart()))
            {
                newClip->setStart (range.getEnd(), true, false);
                clip.setEnd (range.getStart(), true);
                SelectionManager::deselectEverywhere (&clip);
                created.add (newClip);
            }
        }
        else if (range.getEnd() < pos.getEnd())
        {
            clip.setStart (range.getEnd(), true, false);
        }
        else if (range.getStart() > pos.getStart())
        {
            clip.setEnd (range.getStart(), true);
        }

        return created;
    }

    Clip* split (Clip& clip, core::TimePosition time)
    {
        CRASH_TRACER;

        auto* owner = clip.getParent();

        if (owner == nullptr)
            return nullptr;

        switchOffFreezes (*owner, false);

        const auto pos = clip.getPosition();
        const auto margin = core::TimeDuration::fromSeconds (std::min (0.001, pos.getLength().inSeconds() / 2.0));

        if (! (pos.getStart() + margin <= time && time < pos.getEnd() - margin) || clip.isGrouped())
            return nullptr;

        auto& edit = clip.edit;
        auto newState = clip.state.createCopy();
        edit.createNewItemID().writeID (newState, nullptr);

        auto* newClip = insertClipWithState (*owner, newState);

        if (newClip == nullptr)
            return nullptr;

        // A chord clip keeps its offset: its chords stay where they start.
        newClip->setStart (time, newClip->type != TrackItem::Type::chord, false);
        clip.setEnd (time, true);

        const auto loopLength = newClip->getLoopLengthBeats().inBeats();

        if (loopLength > 0.0)
        {
            const auto beatsPerSecond = edit.tempoSequence.getBpmAt (newClip->getPosition().getStart()) / 60.0;
            const auto offsetBeats = newClip->getPosition().offset.inSeconds() * beatsPerSecond;
            const auto loops = std::floor (offsetBeats / loopLength + 0.00001);

            if (loops != 0.0)
                newClip->setOffset (core::TimeDuration::fromSeconds ((offsetBeats - loops * loopLength) / beatsPerSecond));
        }

        return newClip;
    }

    juce::Array<Clip*> split (ClipOwner& owner, core::TimePosition time)
    {
        CRASH_TRACER;

        juce::ReferenceCountedArray<Clip> spanning;

        for (auto* c : owner.getClips())
        {
            const auto pos = c->getPosition();

            if (pos.getStart() <= time && time < pos.getEnd())
                spanning.add (c);
        }

        juce::Array<Clip*> results;

        for (auto* c : spanning)
            results.add (split (*c, time));

        return results;
    }

    void setNewClipProperties (juce::ValueTree& v, const juce::String& name, EditItemID id, ClipPosition position)
    {
        v.setProperty (IDs::name, name, nullptr);
        v.setProperty (IDs::start, position.getStart().inSeconds(), nullptr);
        v.setProperty (IDs::length, position.getLength().inSeconds(), nullptr);
        v.setProperty (IDs::offset, position.offset.inSeconds(), nullptr);
        id.writeID (v, nullptr);
    }

    juce::ValueTree createNewClipState (const juce::String& name, TrackItem::Type type, EditItemID id, ClipPosition position)
    {
        const auto elementType = TrackItem::typeToIdentifier (type);

        if (elementType.isNull())
            return {};

        juce::ValueTree v (elementType);
        setNewClipProperties (v, name, id, position);
        return v;
    }

    juce::String makeNextName (const juce::String& name)
    {
        int digits = 0;

        while (digits < name.length() && juce::CharacterFunctions::isDigit (name[name.length() - 1 - digits]))
            ++digits;

        if (digits == 0)
            return name + " 2";

        return name.dropLastCharacters (digits) + juce::String (name.getTrailingIntValue() + 1);
    }
} // namespace ostrel::engine
