#include "ostrel_PropertyStorage.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    const juce::String& getSettingKey (SettingID setting)
    {
        static const juce::String keys[] = {
            "invalid",
            "addAntiDenormalNoiseXXX",
            "audio_device_setup",
            "audiosettings",
            "autoFreeze",
            "AutoTempoMatch",
            "AutoTempoDetect",
            "AutomapVst",
            "AutomapNative",
            "AutomapGuids1",
            "AutomapGuids2",
            "cacheSizeSamples",
            "compCrossfadeMs",
            "countInMode",
            "clickTrackMidiNoteBig",
            "clickTrackMidiNoteLittle",
            "clickTrackSampleSmall",
            "clickTrackSampleBig",
            "crossfadeBlock",
            "cpu",
            "customMidiControllers",
            "deadMansPedal",
            "defaultMidiDevice",
            "defaultWaveDevice",
            "defaultMidiInDevice",
            "defaultWaveInDevice",
            "externControlIn",
            "externControlOut",
            "externControlNum",
            "externControlMain",
            "externControlShowSelection",
            "externControlSelectionColour",
            "externControlEnable",
            "externOscInputPort",
            "externOscOutputPort",
            "externOscOutputAddr",
            "FilterControlMappingPresets",
            "filterGui",
            "fitClipsToRegion",
            "findExamples",
            "freezePoint",
            "hasEnabledMidiDefaultDevs",
            "glideLength",
            "GrooveTemplates",
            "knownPluginList",
            "knownPluginList64",
            "lameEncoder",
            "lastClickTrackLevel",
            "lastEditRender",
            "lowLatencyBuffer",
            "MCUoneTouchRecord",
            "maxLatency",
            "midiin",
            "midiout",
            "midiEditorOctaves",
            "MidiProgramManager",
            "newMarker",
            "numThreadsForPluginScanning",
            "projectList",
            "projects",
            "recentProjects",
            "renameClipRenamesSource",
            "renameMode",
            "renderRecentFilesList",
            "resetCursorOnPlay",
            "retrospectiveRecord",
            "ReWireEnabled",
            "safeRecord",
            "sendControllerOffMessages",
            "simplifyAfterRecording",
            "snapCursor",
            "tempDirectory",
            "trackExpansionMode",
            "use64Bit",
            "xFade",
            "xtCount",
            "xtIndices",
            "virtualmididevices",
            "virtualmidiin",
            "midiScanIntervalSeconds",
            "useSeparateProcessForScanning",
            "useRealtime",
            "wavein",
            "waveout",
            "windowsDoubleClick",
            "renderFormat",
            "trackRenderSampRate",
            "trackRenderBits",
            "bypassFilters",
            "markedRegion",
            "editClipRenderSampRate",
            "editClipRenderBits",
            "editClipRenderDither",
            "editClipRealtime",
            "editClipRenderStereo",
            "editClipRenderNormalise",
            "editClipRenderRMS",
            "editClipRenderRMSLevelDb",
            "editClipRenderPeakLevelDb",
            "editClipPassThroughFilters",
            "exportFormat",
            "renderOnlySelectedClips",
            "renderOnlyMarked",
            "renderNormalise",
            "renderRMS",
            "renderRMSLevelDb",
            "renderPeakLevelDb",
            "renderTrimSilence",
            "renderSampRate",
            "renderStereo",
            "renderBits",
            "renderDither",
            "quality",
            "addId3Info",
            "realtime",
            "passThroughFilters",
            "externControlShowClipSlotSelection",
            "addAcidMetadata"
        };

        static const juce::String none;
        const auto index = static_cast<int> (setting);

        if (index < 0 || index >= (int) std::size (keys))
            return none;

        return keys[index];
    }

    juce::String getSettingItemKey (SettingID setting, const juce::String& item)
    {
        return getSettingKey (setting) + "_" + item;
    }

    namespace
    {
        juce::File documentsFolder()
        {
            return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        }

        juce::var asText (const juce::var& value)
        {
            return value.toString();
        }
    } // namespace

    //==============================================================================
    PropertyStorage::PropertyStorage (const juce::String& appName)
        : applicationName (appName)
    {
    }

    PropertyStorage::~PropertyStorage() = default;

    juce::File PropertyStorage::getAppCacheFolder()
    {
        return getAppPrefsFolder();
    }

    juce::File PropertyStorage::getAppPrefsFolder()
    {
        auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

        if (appData == juce::File())
            return {};

        auto folder = appData.getChildFile (getApplicationName());

        if (! folder.isDirectory())
            folder.createDirectory();

        return folder;
    }

    void PropertyStorage::flushSettingsToDisk() {}

    void PropertyStorage::removeProperty (SettingID setting)
    {
        getPropertiesFile().removeValue (getSettingKey (setting));
    }

    juce::var PropertyStorage::getProperty (SettingID setting, const juce::var& defaultValue)
    {
        return getPropertiesFile().getValue (getSettingKey (setting), defaultValue.toString());
    }

    void PropertyStorage::setProperty (SettingID setting, const juce::var& value)
    {
        getPropertiesFile().setValue (getSettingKey (setting), asText (value));
    }

    std::unique_ptr<juce::XmlElement> PropertyStorage::getXmlProperty (SettingID setting)
    {
        return getPropertiesFile().getXmlValue (getSettingKey (setting));
    }

    void PropertyStorage::setXmlProperty (SettingID setting, const juce::XmlElement& xml)
    {
        getPropertiesFile().setValue (getSettingKey (setting), &xml);
    }

    void PropertyStorage::removePropertyItem (SettingID setting, const juce::String& item)
    {
        getPropertiesFile().removeValue (getSettingItemKey (setting, item));
    }

    juce::var PropertyStorage::getPropertyItem (SettingID setting, const juce::String& item, const juce::var& defaultValue)
    {
        return getPropertiesFile().getValue (getSettingItemKey (setting, item), defaultValue.toString());
    }

    void PropertyStorage::setPropertyItem (SettingID setting, const juce::String& item, const juce::var& value)
    {
        getPropertiesFile().setValue (getSettingItemKey (setting, item), asText (value));
    }

    std::unique_ptr<juce::XmlElement> PropertyStorage::getXmlPropertyItem (SettingID setting, const juce::String& item)
    {
        return getPropertiesFile().getXmlValue (getSettingItemKey (setting, item));
    }

    void PropertyStorage::setXmlPropertyItem (SettingID setting, const juce::String& item, const juce::XmlElement& xml)
    {
        getPropertiesFile().setValue (getSettingItemKey (setting, item), &xml);
    }

    juce::File PropertyStorage::getDefaultLoadSaveDirectory (int) { return documentsFolder(); }
    juce::File PropertyStorage::getDefaultLoadSaveDirectory (const juce::String&) { return documentsFolder(); }
    void PropertyStorage::setDefaultLoadSaveDirectory (const juce::String&, const juce::File&) {}

    juce::String PropertyStorage::getUserName() { return juce::SystemStats::getLogonName(); }
    juce::String PropertyStorage::getApplicationName() { return applicationName; }
    juce::String PropertyStorage::getApplicationVersion() { return "Unknown"; }

    juce::PropertiesFile& PropertyStorage::getPropertiesFile()
    {
        if (propertiesFile == nullptr)
        {
            auto file = getAppPrefsFolder().getChildFile ("Settings.xml");
            juce::Logger::writeToLog ("Settings file: " + file.getFullPathName());

            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            options.millisecondsBeforeSaving = 2000;
            options.ignoreCaseOfKeyNames = false;
            options.commonToAllUsers = false;
            options.processLock = nullptr;
            options.doNotSave = false;

            propertiesFile = std::make_unique<juce::PropertiesFile> (file, options);
        }

        return *propertiesFile;
    }
} // namespace ostrel::engine
