#include "ostrel_CompManager.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/model/clips/ostrel_CompManagerRegistry.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/clips/ostrel_WaveAudioClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSetting.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier TAKES ("TAKES"), COMPS ("COMPS"), TAKE ("TAKE");
            const juce::Identifier isComp ("isComp"), takeIndex ("takeIndex"), endTime ("endTime"), autoTempo ("autoTempo");
        } // namespace IDs

        /** The clip properties after whose change the section times and the comp output are brought up to date. */
        bool isCompRelevantClipProperty (const juce::Identifier& id)
        {
            static const juce::Identifier ids[] = { "start", "length", "offset", "loopStart", "loopLength",
                                                    "loopStartBeats", "loopLengthBeats", "transpose", "pitchChange",
                                                    "elastiqueMode", "elastiqueOptions", "autoPitch", "autoTempo",
                                                    "warpTime", "speed" };

            for (auto& candidate : ids)
                if (id == candidate)
                    return true;

            return false;
        }
    } // namespace

    //==============================================================================
    CompManager::CompManager (Clip& c, const juce::ValueTree& takes)
        : clip (c)
        , takesTree (takes)
    {
        auto& registry = clip.edit.engine.getCompManagerRegistry();

        {
            const juce::ScopedLock sl (registry.lock);
            registry.compManagers.addIfNotAlreadyThere (this);
        }

        renderTrigger = std::make_unique<RenderTrigger> (*this);
        takesTree.addListener (renderTrigger.get());
        lastOffset = clip.getPosition().getOffset().inSeconds();
    }

    CompManager::~CompManager()
    {
        takesTree.removeListener (this);
        takesTree.removeListener (renderTrigger.get());
        clip.state.removeListener (this);

        auto& registry = clip.edit.engine.getCompManagerRegistry();

        {
            const juce::ScopedLock sl (registry.lock);
            registry.compManagers.removeAllInstancesOf (this);
        }

        renderTrigger.reset();
    }

    void CompManager::initialise()
    {
        refreshCompLength();
        lastRenderedTake = clip.getCurrentTake();
        setActiveTakeIndex (lastRenderedTake);
        lastHash = getTakeHash (lastRenderedTake);
        lastOffset = getOffset();
        lastTimeRatio = timeRatio;
        takesTree.addListener (this);
        updateClipStateListener();
    }

    //==============================================================================
    juce::ValueTree CompManager::getCurrentTakeState() const
    {
        return takesTree.getChild (clip.getCurrentTake());
    }

    bool CompManager::isTakeComp (int takeIndex) const
    {
        return isComp (takesTree.getChild (takeIndex));
    }

    bool CompManager::isComp (const juce::ValueTree& take)
    {
        return take.getProperty (IDs::isComp, false);
    }

    int CompManager::getNumTakes() const
    {
        if (! takesTree.isValid())
            return 0;

        for (int i = 0; i < takesTree.getNumChildren(); ++i)
            if (isComp (takesTree.getChild (i)))
                return i;

        return takesTree.getNumChildren();
    }

    void CompManager::setActiveTakeIndex (int takeIndex)
    {
        if (! juce::isPositiveAndBelow (takeIndex, takesTree.getNumChildren()))
            return;

        if (takeIndex != clip.getCurrentTake())
            clip.setCurrentTake (takeIndex);

        if (isTakeComp (takeIndex))
            triggerCompRender();
    }

    juce::int64 CompManager::getTakeHash (int takeIndex) const
    {
        const auto take = takesTree.getChild (takeIndex);

        if (! take.isValid())
            return -1;

        auto hash = getBaseTakeHash (takeIndex);
        auto previous = -getOffset();

        for (int i = take.getNumChildren(); --i >= 0;)
        {
            const auto section = take.getChild (i);
            const double end = section.getProperty (IDs::endTime);
            hash ^= static_cast<juce::int64> ((end - previous) * 1000.0)
                    ^ static_cast<juce::int64> (static_cast<int> (section.getProperty (IDs::takeIndex)));
            previous = end;
        }

        return hash;
    }

    void CompManager::refreshCompLength()
    {
        tempoChangesWithinComp = false;
        maxCompLength = 0.0;

        for (int i = getNumTakes(); --i >= 0;)
            maxCompLength = std::max (maxCompLength, getTakeLength (i));

        double speed = 0.0;

        if (getAutoTempo())
        {
            const auto start = clip.getPosition().getStart();
            auto& tempos = clip.edit.tempoSequence;
            auto& startTempo = tempos.getTempoAt (start);
            auto& endTempo = tempos.getTempoAt (start + core::TimeDuration::fromSeconds (maxCompLength - getOffset()));
            tempoChangesWithinComp = &startTempo != &endTempo;
            speed = startTempo.bpm.get() / getSourceTempo();
        }
        else
        {
            speed = std::max (0.001, clip.getSpeedRatio());
        }

        timeRatio = 1.0 / speed;
    }

    void CompManager::applyOffsetAndSpeedChange()
    {
        const auto offset = getOffset();

        if (offset == lastOffset && timeRatio == lastTimeRatio)
            return;

        const auto delta = lastOffset - offset;
        const auto ratio = timeRatio / lastTimeRatio;

        for (int t = getNumTakes(); t < takesTree.getNumChildren(); ++t)
        {
            auto comp = takesTree.getChild (t);

            for (int i = comp.getNumChildren(); --i >= 0;)
            {
                auto section = comp.getChild (i);
                const double end = section.getProperty (IDs::endTime);
                section.setProperty (IDs::endTime, ratio != 1.0 ? (end - delta) * ratio + delta : end + delta, nullptr);
            }
        }

        lastOffset = offset;
        lastTimeRatio = timeRatio;
        triggerCompRender();
    }

    void CompManager::updateClipStateListener()
    {
        clip.state.removeListener (this);

        if (clip.hasTakes())
            clip.state.addListener (this);
    }

    void CompManager::takesChanged (const juce::ValueTree& parent)
    {
        if (parent != takesTree)
            return;

        refreshCompLength();
        applyOffsetAndSpeedChange();
        updateClipStateListener();
    }

    void CompManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
    {
        takesChanged (parent);
    }

    void CompManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
    {
        takesChanged (parent);
    }

    void CompManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
    {
        if (tree != clip.state || ! clip.hasTakes() || ! isCompRelevantClipProperty (id))
            return;

        clearCaches();
        refreshCompLength();
        applyOffsetAndSpeedChange();
        triggerCompRender();
    }

    void CompManager::RenderTrigger::timerCallback()
    {
        // A drag that edits sections renders once the button is released.
        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            return;

        stopTimer();
        owner.triggerCompRender();
    }

    //==============================================================================
    WaveCompManager::WaveCompManager (WaveAudioClip& c)
        : CompManager (c, c.state.getOrCreateChildWithName (IDs::TAKES, &c.edit.getUndoManager()))
        , waveClip (c)
    {
    }

    juce::int64 WaveCompManager::getBaseTakeHash (int takeIndex) const
    {
        const auto takes = waveClip.getTakes();

        if (! juce::isPositiveAndBelow (takeIndex, takes.size()))
            return 0;

        return static_cast<juce::int64> (takes.getReference (takeIndex).getItemID());
    }

    AudioFile WaveCompManager::getTakeAudioFile (int takeIndex) const
    {
        const auto takes = waveClip.getTakes();

        if (juce::isPositiveAndBelow (takeIndex, takes.size()))
            if (auto item = waveClip.edit.engine.getProjectManager().getProjectItem (takes.getReference (takeIndex)))
                return AudioFile (waveClip.edit.engine, item->getSourceFile());

        return AudioFile (waveClip.edit.engine, {});
    }

    double WaveCompManager::getTakeLength (int takeIndex) const
    {
        const auto info = getTakeAudioFile (takeIndex).getInfo();

        if (info.sampleRate <= 0.0)
            return 0.0;

        return static_cast<double> (info.lengthInSamples) / info.sampleRate;
    }

    double WaveCompManager::getOffset() const
    {
        return waveClip.getPosition().getOffset().inSeconds();
    }

    double WaveCompManager::getLoopLength() const
    {
        return waveClip.getLoopLength().inSeconds();
    }

    bool WaveCompManager::getAutoTempo() const
    {
        return waveClip.state.getProperty (IDs::autoTempo, false);
    }

    double WaveCompManager::getSourceTempo() const
    {
        const auto info = getTakeAudioFile (0).getInfo();
        return 60.0 * info.loopInfo.getBeatsPerSecond (info);
    }

    std::unique_ptr<WaveCompManager::CompRenderContext> WaveCompManager::createRenderContext() const
    {
        auto& engine = waveClip.edit.engine;
        auto context = std::make_unique<CompRenderContext> (engine);
        context->takes = waveClip.getTakes();
        context->comp = getCurrentTakeState().createCopy();
        context->takeIndex = waveClip.getCurrentTake();
        context->timeRatio = timeRatio;
        context->offset = getOffset();
        context->length = maxCompLength;
        context->crossfadeLength = static_cast<double> (engine.getPropertyStorage().getProperty (SettingID::compCrossfadeMs, 20.0)) / 1000.0;
        return context;
    }

    void WaveCompManager::triggerCompRender()
    {
        // The audio comp is rendered by a background job that is not part of this manager yet.
    }

    //==============================================================================
    MidiCompManager::MidiCompManager (MidiClip& c)
        : CompManager (c, c.state.getOrCreateChildWithName (IDs::COMPS, &c.edit.getUndoManager()))
        , midiClip (c)
    {
    }

    void MidiCompManager::initialise()
    {
        auto* um = &midiClip.edit.getUndoManager();
        auto comps = takesTree;
        const auto numTakes = midiClip.getNumTakes (true);

        for (int i = 0; i < numTakes; ++i)
        {
            if (comps.getChild (i).isValid())
                continue;

            if (auto* list = midiClip.getTakeList (i))
            {
                juce::ValueTree take (IDs::TAKE);
                take.setProperty (IDs::isComp, static_cast<bool> (list->state.getProperty (IDs::isComp, false)), um);
                comps.addChild (take, i, um);
            }
        }

        for (int i = comps.getNumChildren(); --i >= numTakes;)
            comps.removeChild (i, um);

        // Forces the current comp to be rebuilt whatever its hash.
        lastHash = lastHash == 0 ? 1 : 0;

        CompManager::initialise();
    }

    juce::int64 MidiCompManager::getBaseTakeHash (int takeIndex) const
    {
        return static_cast<juce::int64> (takeIndex)
               ^ static_cast<juce::int64> (midiClip.getLoopLengthBeats().inBeats() * 153.0)
               ^ static_cast<juce::int64> (midiClip.getLoopStartBeats().inBeats() * 264.0);
    }

    double MidiCompManager::getTakeLength (int takeIndex) const
    {
        if (midiClip.isLooping())
            return midiClip.getLoopLengthBeats().inBeats();

        if (auto* list = midiClip.getTakeList (takeIndex))
            return list->getLastBeat();

        return 0.0;
    }

    void MidiCompManager::triggerCompRender()
    {
        // The MIDI comp is written by an operation that is not part of this manager yet.
    }

    //==============================================================================
    CompManager::Ptr getOrCreateCompManager (CompManagerRegistry& registry, Clip& clip)
    {
        {
            const juce::ScopedLock sl (registry.lock);

            for (auto* manager : registry.compManagers)
                if (&manager->clip == &clip && manager->takesTree.getParent() == clip.state)
                    return manager;
        }

        if (auto* wave = dynamic_cast<WaveAudioClip*> (&clip))
            return new WaveCompManager (*wave);

        if (auto* midi = dynamic_cast<MidiClip*> (&clip))
            return new MidiCompManager (*midi);

        return {};
    }
} // namespace ostrel::engine
