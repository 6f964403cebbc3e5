#pragma once

#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    class AudioTrack;
    class Track;

    /** Marks how far the individual freeze of an audio track reaches: the plugins before it are
        rendered into the track's freeze file, the point itself and those after it keep running.

        It keeps the position it last had in its track's list, so that a move within a frozen
        track unfreezes the track and asks for a new freeze up to the new position.
    */
    class FreezePointPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "freezePoint";

        explicit FreezePointPlugin (PluginCreationInfo);
        ~FreezePointPlugin() override;

        /** The state of a new plugin: a "PLUGIN" element with "type" = "freezePoint". */
        static juce::ValueTree create();

        /** "Freeze", translated. */
        juce::String getName() const override;
        juce::String getPluginType() override { return xmlTypeName; }

        /** "Freeze Point Plugin", translated. */
        juce::String getSelectableDescription() override;

        bool canBeDisabled() override { return false; }
        bool allowedInMasterList() override { return false; }

        /** Remembers where the point stands. */
        void initialiseFully() override;

        //==============================================================================
        /** The audio track whose plugin list holds the point, or null. */
        AudioTrack* getOwnerTrack() const;

        /** Whether that track is frozen on its own; false without a track. */
        bool isTrackFrozen() const;

        /** The point's freeze and unfreeze action: switches the individual freeze of its track,
            marking the change as the point's own for the duration of the call. */
        void setTrackFrozen (bool shouldBeFrozen);

        /** Compares the point's index in its audio track's list with the one it remembers. When it
            moved within an individually frozen track (and the edit is not loading), the track is
            unfrozen and asked to freeze again; either way the new index is remembered. */
        void updateFreezePosition();

        //==============================================================================
        /** Made before a plugin list is changed around a plugin; does nothing unless the plugin is
            a freeze point. At its end, when the point came from a frozen track or from none, the
            audio track that now holds it is asked to freeze, unless it is the same track, is in
            the group freeze, or the "autoFreeze" setting is off. */
        class ScopedFreezeChange
        {
        public:
            explicit ScopedFreezeChange (Plugin&);
            ~ScopedFreezeChange();

        private:
            juce::ReferenceCountedObjectPtr<FreezePointPlugin> point;
            bool wasFrozen = false;
            EditItemID previousTrackID;

            JUCE_DECLARE_NON_COPYABLE (ScopedFreezeChange)
        };

    private:
        int lastKnownIndex = -1;

        JUCE_DECLARE_NON_COPYABLE (FreezePointPlugin)
    };

    //==============================================================================
    /** Switches solo and solo-isolate off on every track of the edit for its lifetime and puts
        them back on exactly the tracks that had them. */
    class ScopedSoloSuspender
    {
    public:
        explicit ScopedSoloSuspender (Edit&);
        ~ScopedSoloSuspender();

    private:
        juce::ReferenceCountedArray<Track> soloed, isolated;

        JUCE_DECLARE_NON_COPYABLE (ScopedSoloSuspender)
    };

    /** Switches off the plugins of an audio track's list from index first up to (not including)
        last, clamped to the list, and gives each its earlier on/off state back at its end. */
    class ScopedPluginDisabler
    {
    public:
        ScopedPluginDisabler (AudioTrack&, int first, int last);
        ~ScopedPluginDisabler();

    private:
        Plugin::Array plugins;
        juce::Array<bool> wasEnabled;

        JUCE_DECLARE_NON_COPYABLE (ScopedPluginDisabler)
    };
} // namespace ostrel::engine
