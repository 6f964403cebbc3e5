#include "ostrel_Clipboard.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/clips/ostrel_MarkerClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditInsertPoint.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_MarkerManager.h>
#include <ostrel_engine/model/edit/ostrel_SceneList.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_ArrangerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ChordTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackAutomationSpan.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

#include <climits>
#include <map>

namespace ostrel::engine
{
    namespace
    {
        // The longest span the clip model allows.
        constexpr double longestSpan = Clip::maximumStartTime;

        core::TimeRange wholeSpan()
        {
            return core::TimeRange::between (core::TimePosition(), core::TimePosition::fromSeconds (longestSpan));
        }

        core::TimeDuration seconds (double s) { return core::TimeDuration::fromSeconds (s); }

        double overlapLength (core::TimePosition aStart, core::TimePosition aEnd, core::TimePosition bStart, core::TimePosition bEnd)
        {
            return std::max (0.0, (std::min (aEnd, bEnd) - std::max (aStart, bStart)).inSeconds());
        }

        juce::String getResamplingQualityName (const juce::var& stored)
        {
            static const char* const names[] = { "lagrange", "sincFast", "sincMedium", "sincBest" };

            if (stored.isString())
                for (auto* n : names)
                    if (stored.toString() == n)
                        return n;

            const int quality = stored;
            return quality >= 1 && quality <= 3 ? names[quality] : names[0];
        }

        /** The track a clip sits on, directly or through its launcher slot. */
        Track* getTrackOf (const Clip& c)
        {
            if (auto* t = c.getTrack())
                return t;

            if (auto* slot = dynamic_cast<ClipSlot*> (c.getParent()))
                return &slot->track;

            return nullptr;
        }

        bool isAudioOrFolderTrack (Track& t)
        {
            return t.isAudioTrack() || t.isFolderTrack();
        }

        using CopiedClip = Clipboard::Clips::CopiedClip;

        /** Writes the copied clip's place at the paste time into its state. */
        void positionCopiedClip (juce::ValueTree& state, const CopiedClip& copied, const std::vector<CopiedClip>& allCopied,
                                 core::TimePosition pasteTime, TempoSequence& tempo)
        {
            core::TimePosition start;
            core::TimeDuration length, offset;

            if (copied.hasBeatPositions)
            {
                // Clips from consecutive slots of one track are laid end to end.
                auto extraShift = core::BeatDuration();

                if (copied.slotShift)
                    for (auto& other : allCopied)
                        if (&other != &copied && other.trackShift == copied.trackShift && other.slotShift
                            && *other.slotShift < *copied.slotShift)
                            extraShift = extraShift + other.lengthInBeats;

                const auto startBeat = tempo.toBeats (pasteTime) + core::BeatDuration::fromBeats (copied.startBeat.inBeats()) + extraShift;
                const auto time = tempo.toTime (core::BeatRange::between (startBeat, startBeat + copied.lengthInBeats));
                start = time.getStart();
                length = time.getLength();
                offset = seconds (copied.offsetInBeats.inBeats() / (tempo.getBpmAt (start) / 60.0));
            }
            else
            {
                start = pasteTime + seconds (state.getProperty ("start"));
                length = seconds (state.getProperty ("length"));
                offset = seconds (state.getProperty ("offset"));
            }

            const double bpm = state.getProperty ("bpm", 0.0);

            if (bpm > 0.0)
                length = seconds (length.inSeconds() * bpm / tempo.getBpmAt (start));

            state.setProperty ("start", start.inSeconds(), nullptr);
            state.setProperty ("length", length.inSeconds(), nullptr);
            state.setProperty ("offset", offset.inSeconds(), nullptr);
            state.removeProperty ("bpm", nullptr);
            state.removeProperty ("key", nullptr);
        }

        /** Puts a copied clip into a launcher slot relative to the target slot, replacing the clip
            that slot held; null when the clip can't go into the launcher. */
        Clip* pasteIntoLauncher (const juce::ValueTree& state, const CopiedClip& copied, const std::vector<CopiedClip>& allCopied,
                                 ClipSlot& targetSlot, bool noUserQuestions)
        {
            auto& edit = targetSlot.edit;

            if (copied.wasGrouped)
            {
                if (! noUserQuestions)
                    edit.engine.getUIBehaviour().showWarningMessage (TRANS ("Group clips can not be added to the clip launcher"));

                return nullptr;
            }

            // Clips copied from the arrangement go down the slots in time order.
            int slotNumber = 0;

            if (copied.slotShift)
                slotNumber = *copied.slotShift;
            else
                for (auto& other : allCopied)
                    if (other.trackShift == copied.trackShift && other.startBeat < copied.startBeat)
                        ++slotNumber;

            slotNumber += std::max (0, getClipSlotIndex (targetSlot));

            const int trackIndex = getTracksOfType<AudioTrack> (edit, true).indexOf (&targetSlot.track);
            edit.getSceneList().growToCount (slotNumber + 1);
            edit.ensureNumberOfAudioTracks (trackIndex + copied.trackShift + 1);

            ClipSlot* slot = nullptr;

            if (auto* track = getTracksOfType<AudioTrack> (edit, true)[trackIndex + copied.trackShift])
                slot = track->getClipSlotList().getClipSlots()[slotNumber];

            if (slot == nullptr)
                slot = &targetSlot;

            for (auto* existing : slot->getClips())
                existing->removeFromParent();

            return insertClipWithState (*slot, state);
        }
    } // namespace

    //==============================================================================
    Clipboard::Clips::Clips() = default;
    Clipboard::Clips::~Clips() = default;

    void Clipboard::Clips::appendClipState (int trackShift, const juce::ValueTree& clipState)
    {
        CopiedClip copied;
        copied.state = clipState.createCopy();
        copied.trackShift = trackShift;
        clips.push_back (std::move (copied));
    }

    void Clipboard::Clips::copySelectedClips (const SelectableList& selection, core::TimeRange& range, int automationMode)
    {
        if (range.isEmpty())
            range = wholeSpan();

        const bool copiesWholeSpan = range == wholeSpan();

        juce::Array<Clip*> kept;

        for (auto* s : getClipsFromSelection (selection))
            if (auto* c = dynamic_cast<Clip*> (s))
                if (const auto pos = c->getPosition(); pos.getStart() < range.getEnd() && pos.getEnd() > range.getStart())
                    kept.add (c);

        if (kept.isEmpty())
            return;

        auto earliestStart = core::TimePosition::fromSeconds (longestSpan);
        int firstTrackIndex = INT_MAX;
        int firstSlotIndex = INT_MAX;

        for (auto* c : kept)
        {
            earliestStart = std::min (earliestStart, std::max (range.getStart(), c->getPosition().getStart()));

            auto* track = getTrackOf (*c);
            firstTrackIndex = std::min (firstTrackIndex, std::max (0, track != nullptr ? track->getIndexInEditTrackList() : 0));

            if (auto* slot = dynamic_cast<ClipSlot*> (c->getParent()))
                firstSlotIndex = std::min (firstSlotIndex, getClipSlotIndex (*slot));
        }

        for (auto* c : kept)
        {
            auto& tempo = c->edit.tempoSequence;
            const auto pos = c->getPosition();
            const auto clippedStart = std::max (range.getStart(), pos.getStart());
            const auto clippedEnd = std::min (range.getEnd(), pos.getEnd());

            CopiedClip copied;
            copied.wasGrouped = c->isGrouped();
            c->flushStateToValueTree();
            copied.state = c->state.createCopy();

            const auto newOffset = (clippedStart - pos.getStart()) + pos.getOffset();
            copied.state.setProperty ("start", (clippedStart - earliestStart).inSeconds(), nullptr);
            copied.state.setProperty ("length", (clippedEnd - clippedStart).inSeconds(), nullptr);
            copied.state.setProperty ("offset", newOffset.inSeconds(), nullptr);

            auto* audioClip = dynamic_cast<AudioClipBase*> (c);

            if (audioClip != nullptr)
            {
                double fadeIn = c->state.getProperty ("fadeIn", 0.0);
                double fadeOut = c->state.getProperty ("fadeOut", 0.0);

                if (! copiesWholeSpan)
                {
                    fadeIn = overlapLength (clippedStart, clippedEnd, pos.getStart(), pos.getStart() + seconds (fadeIn));
                    fadeOut = overlapLength (clippedStart, clippedEnd, pos.getEnd() - seconds (fadeOut), pos.getEnd());
                }

                copied.state.setProperty ("fadeIn", fadeIn, nullptr);
                copied.state.setProperty ("fadeOut", fadeOut, nullptr);
                copied.state.setProperty ("resamplingQuality", getResamplingQualityName (c->state.getProperty ("resamplingQuality")), nullptr);
                copied.state.setProperty ("proxyAllowed",
                                          (bool) c->state.getProperty ("proxyAllowed", true) && (c->edit.role & Edit::noProxies) == 0,
                                          nullptr);
            }

            if (auto* track = getTrackOf (*c))
                copied.trackShift = std::max (0, track->getIndexInEditTrackList()) - firstTrackIndex;

            if (auto* slot = dynamic_cast<ClipSlot*> (c->getParent()))
                copied.slotShift = getClipSlotIndex (*slot) - firstSlotIndex;

            if (audioClip == nullptr || (bool) c->state.getProperty ("autoTempo"))
            {
                copied.startBeat = core::BeatPosition::fromBeats ((tempo.toBeats (clippedStart) - tempo.toBeats (earliestStart)).inBeats());
                copied.lengthInBeats = tempo.toBeats (clippedEnd) - tempo.toBeats (clippedStart);
                copied.offsetInBeats = core::BeatDuration::fromBeats (newOffset.inSeconds() * tempo.getBpmAt (clippedStart) / 60.0);
                copied.hasBeatPositions = true;
            }

            clips.push_back (std::move (copied));
        }

        if (automationMode == 1)
        {
            juce::Array<TrackItem*> items;

            for (auto* c : kept)
                items.add (c);

            copyAutomationUnder (findTrackTimeSections (items), range);
        }
    }

    void Clipboard::Clips::copyAutomationUnder (const juce::Array<TrackTimeSection>& sections, core::TimeRange range)
    {
        if (range.isEmpty() || sections.isEmpty())
            return;

        auto earliestStart = core::TimePosition::fromSeconds (longestSpan);
        int firstTrackIndex = INT_MAX;

        for (auto& section : sections)
        {
            earliestStart = std::min (earliestStart, std::max (range.getStart(), section.range.getStart()));
            firstTrackIndex = std::min (firstTrackIndex, section.track->getIndexInEditTrackList());
        }

        constexpr double edgeGap = 0.0001;

        for (auto& section : sections)
        {
            const auto start = std::max (range.getStart(), section.range.getStart()).inSeconds();
            const auto end = std::max (start, std::min (range.getEnd(), section.range.getEnd()).inSeconds());
            const auto margin = std::min (edgeGap, (end - start) * 0.5);

            for (auto* plugin : section.track->getAllPlugins())
            {
                for (auto* param : plugin->getAutomatableParameters())
                {
                    auto& curve = param->getAutomationCurve();

                    if (curve.getNumPoints() == 0)
                        continue;

                    const auto fallbackValue = param->getParameterValue();
                    const auto valueAt = [&] (double time) { return curve.getValueAt (core::TimePosition::fromSeconds (time), fallbackValue); };
                    const auto point = [] (double time, float value, float shape)
                    { return AutomationCurve::Point { core::TimePosition::fromSeconds (time), value, shape }; };

                    CopiedAutomation copied;
                    copied.itemName = plugin->getName();
                    copied.parameterID = param->paramID;
                    copied.trackShift = std::max (0, section.track->getIndexInEditTrackList() - firstTrackIndex);
                    copied.valueRange = { param->getRange().start, std::max (param->getRange().end, param->getRange().start) };

                    std::vector<double> times;

                    for (int i = 0; i < curve.getNumPoints(); ++i)
                    {
                        if (const auto t = curve.getPointTime (i).inSeconds(); t >= start + margin && t <= end - margin)
                        {
                            copied.points.push_back (point (t, curve.getPointValue (i), curve.getPointCurve (i)));
                            times.push_back (t);
                        }
                    }

                    if (times.empty())
                    {
                        copied.points.push_back (point (start, valueAt (start), 1.0f));
                        copied.points.push_back (point (end, valueAt (end), 0.0f));
                    }
                    else
                    {
                        if (times.front() > start + edgeGap)
                            copied.points.insert (copied.points.begin(), point (start + edgeGap, valueAt (start + edgeGap), 0.0f));

                        if (times.back() < end - edgeGap)
                            copied.points.push_back (point (end - edgeGap, valueAt (end - edgeGap), 0.0f));
                    }

                    const auto secondsOf = [] (const AutomationCurve::Point& p)
                    { return std::get<core::TimePosition> (p.time.position).inSeconds(); };

                    for (auto& p : copied.points)
                        p.time = core::TimePosition::fromSeconds (secondsOf (p) - earliestStart.inSeconds());

                    std::stable_sort (copied.points.begin(), copied.points.end(),
                                      [&] (const auto& a, const auto& b) { return secondsOf (a) < secondsOf (b); });

                    automation.push_back (std::move (copied));
                }
            }
        }
    }

    core::TimeDuration Clipboard::Clips::getPastedLength (Edit& edit) const
    {
        auto end = core::TimePosition();

        for (auto& c : clips)
        {
            if (c.hasBeatPositions)
                end = std::max (end, edit.tempoSequence.toTime (c.startBeat + c.lengthInBeats));
            else
                end = std::max (end, core::TimePosition::fromSeconds ((double) c.state.getProperty ("start")
                                                                      + (double) c.state.getProperty ("length")));
        }

        return end - core::TimePosition();
    }

    //==============================================================================
    bool Clipboard::Clips::pasteIntoEdit (const EditPastingOptions& options) const
    {
        if (clips.empty())
            return false;

        auto& edit = options.edit;
        auto startTrack = options.startTrack;
        auto targetSlotID = options.targetSlotID;

        if (startTrack == nullptr)
        {
            auto placement = options.insertPoint.chooseInsertPoint (false, options.selectionManager, isAudioOrFolderTrack);
            startTrack = placement.track;

            if (auto* slot = dynamic_cast<ClipSlot*> (placement.clipOwner))
                targetSlotID = slot->itemID;
        }

        if (startTrack == nullptr)
            return false;

        const auto allTracks = getAllTracks (edit);

        while (startTrack->isFolderTrack())
        {
            const int index = allTracks.indexOf (startTrack.get());

            if (index < 0 || index + 1 >= allTracks.size())
                return false;

            startTrack = allTracks[index + 1];
        }

        const int startIndex = allTracks.indexOf (startTrack.get());
        auto* targetSlot = targetSlotID.isValid() ? findClipSlotForID (edit, targetSlotID) : nullptr;

        EditItemID::IDMap newIDs;
        juce::Array<Clip::Ptr> pasted;

        for (auto& copied : clips)
        {
            auto state = copied.state.createCopy();
            EditItemID::remapIDs (state, edit, &newIDs);
            positionCopiedClip (state, copied, clips, options.startTime, edit.tempoSequence);

            if (targetSlot != nullptr && ! (state.hasType ("MARKERCLIP") || state.hasType ("CHORDCLIP") || state.hasType ("ARRANGERCLIP")))
            {
                if (auto* newClip = pasteIntoLauncher (state, copied, clips, *targetSlot, options.noUserQuestions))
                    pasted.add (newClip);

                continue;
            }

            ClipOwner* owner = nullptr;

            if (state.hasType ("MARKERCLIP"))
                owner = edit.getMarkerTrack();
            else if (state.hasType ("CHORDCLIP"))
                owner = edit.getChordTrack();
            else if (state.hasType ("ARRANGERCLIP"))
                owner = edit.getArrangerTrack();
            else if (startIndex >= 0)
                owner = dynamic_cast<ClipTrack*> (allTracks[startIndex + copied.trackShift]);

            if (owner == nullptr)
                continue;

            if (auto* newClip = insertClipWithState (*owner, state))
            {
                if (auto* marker = dynamic_cast<MarkerClip*> (newClip))
                    edit.getMarkerManager().resolveDuplicateNumbers (*marker, false);

                pasted.add (newClip);
            }
        }

        // Clips that shared a group share one new group.
        std::map<EditItemID, EditItemID> newGroupIDs;

        for (auto& c : pasted)
        {
            if (! c->isGrouped())
                continue;

            auto found = newGroupIDs.find (c->getGroupID());

            if (found == newGroupIDs.end())
                found = newGroupIDs.emplace (c->getGroupID(), edit.createNewItemID()).first;

            c->setGroup (found->second);

            if (c->getGroupID().isInvalid())
                c->state.removeProperty ("groupID", &edit.getUndoManager());
        }

        // The automation copied with the clips goes onto the same parameters of the tracks they
        // landed on, keeping its length from the paste time.
        for (auto& copied : automation)
        {
            if (copied.points.empty() || startIndex < 0)
                continue;

            auto* track = dynamic_cast<ClipTrack*> (allTracks[startIndex + copied.trackShift]);

            if (track == nullptr)
                continue;

            for (auto* plugin : track->getAllPlugins())
            {
                if (plugin->getName() != copied.itemName)
                    continue;

                if (auto param = plugin->getAutomatableParameterByID (copied.parameterID))
                {
                    const auto& r = param->getRange();
                    std::optional<EditTimeRange> targetRange (core::TimeRange::between (options.startTime, options.startTime));
                    AutomationPoints::pasteIntoAutomationCurve (copied.points, copied.valueRange, param->getAutomationCurve(),
                                                                { r.start, std::max (r.end, r.start) }, param->getParameterValue(),
                                                                targetRange);
                    break;
                }
            }
        }

        if (pasted.isEmpty())
            return false;

        if (auto* sm = options.selectionManager)
        {
            bool first = true;

            for (auto& c : pasted)
            {
                Selectable* toSelect = c.get();

                if (c->isGrouped())
                    if (auto* group = c->findGroupClip())
                        toSelect = group;

                sm->select (toSelect, ! first);
                first = false;
            }
        }

        if (options.moveTransportToEnd && ! edit.getTransport().isPlaying())
        {
            auto end = pasted.getFirst()->getPosition().getEnd();

            for (auto& c : pasted)
                end = std::max (end, c->getPosition().getEnd());

            edit.getTransport().setPosition (end);
        }

        return true;
    }

    static bool pasteClipsAtInsertPoint (const Clipboard::Clips& content, Edit& edit, EditInsertPoint& insertPoint,
                                         SelectionManager* sm, bool afterSelection)
    {
        auto placement = insertPoint.chooseInsertPoint (afterSelection, sm, isAudioOrFolderTrack);

        Clipboard::ContentType::EditPastingOptions options (edit, insertPoint);
        options.startTrack = placement.track;
        options.startTime = placement.time.value_or (core::TimePosition());
        options.targetSlotID = placement.clipOwner != nullptr ? placement.clipOwner->getOwnerItemID() : EditItemID();
        options.selectionManager = sm;
        return content.pasteIntoEdit (options);
    }

    bool Clipboard::Clips::pasteIntoEdit (Edit& edit, EditInsertPoint& insertPoint, SelectionManager* sm) const
    {
        return pasteClipsAtInsertPoint (*this, edit, insertPoint, sm, false);
    }

    bool Clipboard::Clips::pasteAfterSelected (Edit& edit, EditInsertPoint& insertPoint, SelectionManager* sm) const
    {
        return pasteClipsAtInsertPoint (*this, edit, insertPoint, sm, true);
    }

    bool Clipboard::Clips::pasteInsertingAtCursorPos (Edit& edit, EditInsertPoint& insertPoint, SelectionManager* sm) const
    {
        if (clips.empty())
            return false;

        const auto playPosition = edit.getTransport().getPosition();
        const auto pastePosition = std::max (core::TimePosition(), playPosition);

        juce::Array<ClipTrack*> targets;
        bool folderSelected = false;

        if (sm != nullptr)
        {
            for (auto* t : sm->getItemsOfType<ClipTrack>())
                targets.addIfNotAlreadyThere (t);

            for (auto* folder : sm->getItemsOfType<FolderTrack>())
            {
                folderSelected = true;

                for (auto* t : folder->getAllAudioSubTracks (true))
                    targets.addIfNotAlreadyThere (t);
            }

            for (auto* c : sm->getItemsOfType<Clip>())
            {
                if (auto* t = c->getClipTrack())
                {
                    targets.addIfNotAlreadyThere (t);
                    insertPoint.setInsertPoint (t, pastePosition);
                }
            }
        }

        if (targets.isEmpty() && ! folderSelected)
            targets = getTracksOfType<ClipTrack> (edit, true);

        const auto length = getPastedLength (edit);

        if (targets.isEmpty() || length.inSeconds() <= 0.0)
            return false;

        for (auto* t : targets)
        {
            split (*t, playPosition);
            t->insertSpaceIntoTrack (playPosition, length);
        }

        EditPastingOptions options (edit, insertPoint);
        options.startTime = pastePosition;
        options.selectionManager = sm;
        return pasteIntoEdit (options);
    }
} // namespace ostrel::engine
