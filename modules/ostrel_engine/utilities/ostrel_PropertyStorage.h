#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace juce
{
    class PropertiesFile;
}

namespace ostrel::engine
{
    /** The settings of the engine, numbered 0 to 117. Services name a setting by its number;
        only the key text (getSettingKey) ever reaches a file. */
    enum class SettingID
    {
        invalid = 0,
        addAntiDenormalNoiseXXX,
        audio_device_setup,
        audiosettings,
        autoFreeze,
        AutoTempoMatch,
        AutoTempoDetect,
        AutomapVst,
        AutomapNative,
        AutomapGuids1,
        AutomapGuids2,
        cacheSizeSamples,
        compCrossfadeMs,
        countInMode,
        clickTrackMidiNoteBig,
        clickTrackMidiNoteLittle,
        clickTrackSampleSmall,
        clickTrackSampleBig,
        crossfadeBlock,
        cpu,
        customMidiControllers,
        deadMansPedal,
        defaultMidiDevice,
        defaultWaveDevice,
        defaultMidiInDevice,
        defaultWaveInDevice,
        externControlIn,
        externControlOut,
        externControlNum,
        externControlMain,
        externControlShowSelection,
        externControlSelectionColour,
        externControlEnable,
        externOscInputPort,
        externOscOutputPort,
        externOscOutputAddr,
        FilterControlMappingPresets,
        filterGui,
        fitClipsToRegion,
        findExamples,
        freezePoint,
        hasEnabledMidiDefaultDevs,
        glideLength,
        GrooveTemplates,
        knownPluginList,
        knownPluginList64,
        lameEncoder,
        lastClickTrackLevel,
        lastEditRender,
        lowLatencyBuffer,
        MCUoneTouchRecord,
        maxLatency,
        midiin,
        midiout,
        midiEditorOctaves,
        MidiProgramManager,
        newMarker,
        numThreadsForPluginScanning,
        projectList,
        projects,
        recentProjects,
        renameClipRenamesSource,
        renameMode,
        renderRecentFilesList,
        resetCursorOnPlay,
        retrospectiveRecord,
        ReWireEnabled,
        safeRecord,
        sendControllerOffMessages,
        simplifyAfterRecording,
        snapCursor,
        tempDirectory,
        trackExpansionMode,
        use64Bit,
        xFade,
        xtCount,
        xtIndices,
        virtualmididevices,
        virtualmidiin,
        midiScanIntervalSeconds,
        useSeparateProcessForScanning,
        useRealtime,
        wavein,
        waveout,
        windowsDoubleClick,
        renderFormat,
        trackRenderSampRate,
        trackRenderBits,
        bypassFilters,
        markedRegion,
        editClipRenderSampRate,
        editClipRenderBits,
        editClipRenderDither,
        editClipRealtime,
        editClipRenderStereo,
        editClipRenderNormalise,
        editClipRenderRMS,
        editClipRenderRMSLevelDb,
        editClipRenderPeakLevelDb,
        editClipPassThroughFilters,
        exportFormat,
        renderOnlySelectedClips,
        renderOnlyMarked,
        renderNormalise,
        renderRMS,
        renderRMSLevelDb,
        renderPeakLevelDb,
        renderTrimSilence,
        renderSampRate,
        renderStereo,
        renderBits,
        renderDither,
        quality,
        addId3Info,
        realtime,
        passThroughFilters,
        externControlShowClipSlotSelection,
        addAcidMetadata
    };

    /** The stored key of a setting, or an empty text for a number outside the table. */
    const juce::String& getSettingKey (SettingID);

    /** The key under which one item of a per-item setting is stored: the setting's key, "_" and the item. */
    juce::String getSettingItemKey (SettingID, const juce::String& item);

    //==============================================================================
    /** The engine's door to persistent settings and to the host's folders.

        This class keeps every setting in one XML file, "Settings.xml" in the preferences folder.
        A host derives from it to keep its settings elsewhere; every settings operation reaches
        the file through getPropertiesFile, so overriding that one moves them all.
    */
    class PropertyStorage
    {
    public:
        explicit PropertyStorage (const juce::String& applicationName);
        virtual ~PropertyStorage();

        virtual juce::File getAppCacheFolder();
        virtual juce::File getAppPrefsFolder();
        virtual void flushSettingsToDisk();

        virtual void removeProperty (SettingID);
        virtual juce::var getProperty (SettingID, const juce::var& defaultValue = {});
        virtual void setProperty (SettingID, const juce::var& value);
        virtual std::unique_ptr<juce::XmlElement> getXmlProperty (SettingID);
        virtual void setXmlProperty (SettingID, const juce::XmlElement&);

        virtual void removePropertyItem (SettingID, const juce::String& item);
        virtual juce::var getPropertyItem (SettingID, const juce::String& item, const juce::var& defaultValue = {});
        virtual void setPropertyItem (SettingID, const juce::String& item, const juce::var& value);
        virtual std::unique_ptr<juce::XmlElement> getXmlPropertyItem (SettingID, const juce::String& item);
        virtual void setXmlPropertyItem (SettingID, const juce::String& item, const juce::XmlElement&);

        /** The folder offered for loading and saving files of a project-item category. */
        virtual juce::File getDefaultLoadSaveDirectory (int projectItemCategory);
        /** The folder offered for loading and saving files of the given kind. */
        virtual juce::File getDefaultLoadSaveDirectory (const juce::String& label);
        virtual void setDefaultLoadSaveDirectory (const juce::String& label, const juce::File& folder);

        virtual juce::String getUserName();
        virtual juce::String getApplicationName();
        virtual juce::String getApplicationVersion();

        /** The default settings file, opened on first use. */
        virtual juce::PropertiesFile& getPropertiesFile();

    private:
        juce::String applicationName;
        std::unique_ptr<juce::PropertiesFile> propertiesFile;

        JUCE_DECLARE_NON_COPYABLE (PropertyStorage)
    };
} // namespace ostrel::engine
