#include "ostrel_EditSnapshot.h"

#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeUtilities.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier EDIT ("EDIT"), TRANSPORT ("TRANSPORT"), TEMPOSEQUENCE ("TEMPOSEQUENCE"), TEMPO ("TEMPO"),
                TIMESIG ("TIMESIG"), PITCHSEQUENCE ("PITCHSEQUENCE"), PITCH ("PITCH"), TRACK ("TRACK"), FOLDERTRACK ("FOLDERTRACK"),
                AUTOMATIONTRACK ("AUTOMATIONTRACK"), MARKERTRACK ("MARKERTRACK"), TEMPOTRACK ("TEMPOTRACK"),
                CHORDTRACK ("CHORDTRACK"), ARRANGERTRACK ("ARRANGERTRACK"), MASTERTRACK ("MASTERTRACK"), EDITCLIP ("EDITCLIP");

            const juce::Identifier lastSignificantChange ("lastSignificantChange"), loopPoint1 ("loopPoint1"),
                loopPoint2 ("loopPoint2"), bpm ("bpm"), numerator ("numerator"), denominator ("denominator"), pitch ("pitch"),
                name ("name"), id ("id"), mute ("mute"), solo ("solo"), soloIsolate ("soloIsolate"), source ("source"),
                colour ("colour"), start ("start"), length ("length");
        } // namespace IDs

        // The summary is read as the text of each property, as the edit file holds it.
        juce::String text (const juce::ValueTree& v, const juce::Identifier& property)
        {
            return v.getProperty (property).toString();
        }

        bool flag (const juce::ValueTree& v, const juce::Identifier& property)
        {
            if (! v.hasProperty (property))
                return false;

            const auto value = text (v, property);
            const auto first = *value.getCharPointer().findEndOfWhitespace();
            return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
        }

        bool isTrackElement (const juce::ValueTree& v)
        {
            for (auto* type : { &IDs::TRACK, &IDs::FOLDERTRACK, &IDs::AUTOMATIONTRACK, &IDs::MARKERTRACK, &IDs::TEMPOTRACK, &IDs::CHORDTRACK, &IDs::ARRANGERTRACK, &IDs::MASTERTRACK })
                if (v.hasType (*type))
                    return true;

            return false;
        }
    } // namespace

    //==============================================================================
    /** Every snapshot of the process, not owned. Made on first use; every snapshot holds it. */
    class EditSnapshotList
    {
    public:
        static std::shared_ptr<EditSnapshotList> getInstance()
        {
            static juce::SpinLock instanceLock;
            static std::weak_ptr<EditSnapshotList> current;

            const juce::SpinLock::ScopedLockType sl (instanceLock);

            if (auto existing = current.lock())
                return existing;

            auto created = std::make_shared<EditSnapshotList>();
            current = created;
            return created;
        }

        juce::CriticalSection lock;
        juce::Array<EditSnapshot*> snapshots;
    };

    //==============================================================================
    EditSnapshot::Ptr EditSnapshot::getEditSnapshot (Engine& engine, ProjectItemID id)
    {
        if (id.isInvalid())
            return {};

        auto list = EditSnapshotList::getInstance();
        const juce::ScopedLock sl (list->lock);

        for (auto* snapshot : list->snapshots)
            if (snapshot->itemID == id && snapshot->getReferenceCount() > 0) // one at zero is on its way out
                return snapshot;

        return new EditSnapshot (engine, id);
    }

    EditSnapshot::EditSnapshot (Engine& e, ProjectItemID id)
        : engine (e)
        , list (EditSnapshotList::getInstance())
        , itemID (id)
    {
        {
            const juce::ScopedLock sl (list->lock);
            list->snapshots.addIfNotAlreadyThere (this);
        }

        reloadFromProjectItem();
    }

    EditSnapshot::~EditSnapshot()
    {
        const juce::ScopedLock sl (list->lock);
        list->snapshots.removeAllInstancesOf (this);
    }

    void EditSnapshot::addListener (Listener* l) { listeners.add (l); }
    void EditSnapshot::removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    void EditSnapshot::setState (const juce::ValueTree& newState, core::TimeDuration newLength)
    {
        // A copy: the summary and the edit clips that play this edit see the tree as it was saved.
        state = newState.createCopy();
        length = newLength;
    }

    void EditSnapshot::rebuildCache()
    {
        const auto keptName = name;
        const auto keptLength = length;

        clearSummary();

        if (! state.isValid())
            return;

        name = keptName;
        length = keptLength;
        readSummary (state);
    }

    void EditSnapshot::refreshAndNotify()
    {
        rebuildCache();
        listeners.call ([this] (Listener& l)
                        { l.editSnapshotChanged (*this); });
    }

    void EditSnapshot::reloadFromProjectItem()
    {
        if (auto item = engine.getProjectManager().getProjectItem (itemID))
            reloadFrom (*item);
    }

    void EditSnapshot::reloadFrom (ProjectItem& item)
    {
        clearSummary();

        sourceFile = item.getSourceFile();

        if (const auto size = sourceFile.getSize(); size <= 0 || size > maxEditFileSize)
            return;

        if (auto xml = parseXmlWithLimitedDepth (sourceFile.loadFileAsString()))
        {
            auto tree = juce::ValueTree::fromXml (*xml);

            if (tree.isValid() && tree.hasType (IDs::EDIT))
            {
                name = item.getName();
                setState (tree, core::TimeDuration::fromSeconds (item.getLength()));
                rebuildCache();
            }
        }
    }

    //==============================================================================
    void EditSnapshot::clearSummary()
    {
        // The mute and solo bits stay: every track read sets or clears its own.
        name = {};
        numTracks = 0;
        numAudioTracks = 0;
        trackNames.clearQuick();
        trackIDs.clearQuick();
        editClipSources.clearQuick();
        allSources.clearQuick();
        markers.clearQuick();
        audioTrackFlags.clear();
        length = {};
        loopRange = {};
        tempo = 0.0;
        loopRangeSet = false;
        timeSigNumerator = 4;
        timeSigDenominator = 4;
        pitch = 60;
    }

    void EditSnapshot::readSummary (const juce::ValueTree& root)
    {
        if (auto changeTime = text (root, IDs::lastSignificantChange); changeTime.isNotEmpty())
            lastSaveTime = changeTime.getHexValue64();
        else
            lastSaveTime = sourceFile.getLastModificationTime().toMilliseconds();

        if (auto transport = root.getChildWithName (IDs::TRANSPORT); transport.isValid())
        {
            const auto a = text (transport, IDs::loopPoint1).getDoubleValue();
            const auto b = text (transport, IDs::loopPoint2).getDoubleValue();
            loopRange = core::TimeRange::between (core::TimePosition::fromSeconds (a), core::TimePosition::fromSeconds (b));
            loopRangeSet = a != b;
        }

        if (auto tempoSequence = root.getChildWithName (IDs::TEMPOSEQUENCE); tempoSequence.isValid())
        {
            if (auto firstTempo = tempoSequence.getChildWithName (IDs::TEMPO); firstTempo.isValid())
                tempo = text (firstTempo, IDs::bpm).getDoubleValue();

            if (auto timeSig = tempoSequence.getChildWithName (IDs::TIMESIG); timeSig.isValid())
            {
                timeSigNumerator = text (timeSig, IDs::numerator).getIntValue();
                timeSigDenominator = text (timeSig, IDs::denominator).getIntValue();
            }
        }

        if (auto pitchSequence = root.getChildWithName (IDs::PITCHSEQUENCE); pitchSequence.isValid())
            if (auto firstPitch = pitchSequence.getChildWithName (IDs::PITCH); firstPitch.isValid())
                pitch = text (firstPitch, IDs::pitch).getIntValue();

        trackNames.ensureStorageAllocated (root.getNumChildren());

        int audioTrackNumber = 1;
        readTracks (root, audioTrackNumber);
        numAudioTracks = audioTrackFlags.countNumberOfSetBits();
    }

    void EditSnapshot::readTracks (const juce::ValueTree& parent, int& audioTrackNumber)
    {
        for (const auto& track : parent)
        {
            if (! isTrackElement (track))
                continue;

            auto trackName = text (track, IDs::name);
            trackIDs.add (text (track, IDs::id).getLargeIntValue());

            muteFlags.setBit (numTracks, flag (track, IDs::mute));
            soloFlags.setBit (numTracks, flag (track, IDs::solo));
            soloIsolateFlags.setBit (numTracks, flag (track, IDs::soloIsolate));

            const bool isAudioTrack = track.hasType (IDs::TRACK);

            if ((isAudioTrack || track.hasType (IDs::MARKERTRACK)) && trackName.isEmpty())
                trackName = TRANS ("Track") + " " + juce::String (audioTrackNumber);

            if (isAudioTrack)
            {
                audioTrackFlags.setBit (numTracks);

                for (const auto& item : track)
                {
                    if (item.hasType (IDs::EDITCLIP))
                        editClipSources.add (ProjectItemID::fromString (text (item, IDs::source)));

                    if (auto source = text (item, IDs::source); source.isNotEmpty())
                        allSources.add (ProjectItemID::fromString (source));
                }

                ++audioTrackNumber;
            }
            else if (track.hasType (IDs::MARKERTRACK))
            {
                readMarkers (track);
            }

            trackNames.add (trackName);
            ++numTracks;

            readTracks (track, audioTrackNumber);
        }
    }

    void EditSnapshot::readMarkers (const juce::ValueTree& markerTrack)
    {
        for (const auto& marker : markerTrack)
        {
            const auto markerLength = text (marker, IDs::length).getDoubleValue();

            if (markerLength <= 0.0)
                continue;

            const auto start = core::TimePosition::fromSeconds (text (marker, IDs::start).getDoubleValue());

            markers.add ({ marker.hasProperty (IDs::name) ? text (marker, IDs::name) : TRANS ("unnamed"),
                           (juce::uint32) text (marker, IDs::colour).getHexValue32(),
                           core::TimeRange::between (start, start + core::TimeDuration::fromSeconds (markerLength)) });
        }
    }

    //==============================================================================
    juce::ReferenceCountedArray<EditSnapshot> EditSnapshot::getNestedEditObjects()
    {
        CRASH_TRACER;

        juce::ReferenceCountedArray<EditSnapshot> result;

        std::function<void (EditSnapshot&)> visit = [&] (EditSnapshot& snapshot)
        {
            if (result.contains (&snapshot))
                return;

            result.add (&snapshot);

            for (auto id : snapshot.editClipSources)
                if (auto nested = getEditSnapshot (engine, id))
                    visit (*nested);
        };

        visit (*this);
        return result;
    }

    int EditSnapshot::getTrackIndexOfAudioTrack (int n) const
    {
        int count = 0;

        for (int i = 0; i < numTracks; ++i)
            if (audioTrackFlags[i] && ++count == n + 1)
                return i;

        return -1;
    }
} // namespace ostrel::engine
