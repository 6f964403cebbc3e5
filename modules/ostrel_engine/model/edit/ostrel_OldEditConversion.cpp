#include "ostrel_OldEditConversion.h"

#include <algorithm>
#include <cmath>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <tuple>
#include <vector>

namespace ostrel::engine
{
    namespace
    {
        using juce::XmlElement;
        using Elements = std::vector<XmlElement*>;

        //==============================================================================
        /** Element names are matched regardless of case unless a test says otherwise. */
        bool isNamed (const XmlElement& e, juce::StringRef name)
        {
            return ! e.isTextElement() && e.getTagName().equalsIgnoreCase (name);
        }

        Elements childElements (XmlElement& parent)
        {
            Elements children;

            for (auto* child : parent.getChildIterator())
                if (! child->isTextElement())
                    children.push_back (child);

            return children;
        }

        Elements childrenNamed (XmlElement& parent, juce::StringRef name)
        {
            Elements children;

            for (auto* child : parent.getChildIterator())
                if (isNamed (*child, name))
                    children.push_back (child);

            return children;
        }

        XmlElement* findChild (XmlElement& parent, juce::StringRef name)
        {
            for (auto* child : parent.getChildIterator())
                if (isNamed (*child, name))
                    return child;

            return nullptr;
        }

        XmlElement& findOrCreateChild (XmlElement& parent, juce::StringRef name)
        {
            if (auto* child = findChild (parent, name))
                return *child;

            return *parent.createNewChildElement (name);
        }

        /** Calls the function for every element below the given one, each after its own descendants. */
        template <typename Function>
        void forEachDescendantChildrenFirst (XmlElement& parent, Function&& f)
        {
            for (auto* child : childElements (parent))
            {
                forEachDescendantChildrenFirst (*child, f);
                f (*child);
            }
        }

        template <typename Function>
        void forEachElementChildrenFirst (XmlElement& root, Function&& f)
        {
            forEachDescendantChildrenFirst (root, f);
            f (root);
        }

        /** Every element named so, the root included, depth first in document order. */
        void gatherNamed (XmlElement& e, juce::StringRef name, Elements& found)
        {
            if (isNamed (e, name))
                found.push_back (&e);

            for (auto* child : childElements (e))
                gatherNamed (*child, name, found);
        }

        //==============================================================================
        juce::int64 readInt (const XmlElement& e, juce::StringRef name)
        {
            return e.getStringAttribute (name).getLargeIntValue();
        }

        void writeInt (XmlElement& e, const juce::Identifier& name, juce::int64 value)
        {
            e.setAttribute (name, juce::String (value));
        }

        double readDouble (const XmlElement& e, juce::StringRef name, double valueWhenAbsent = 0.0)
        {
            return e.getDoubleAttribute (name, valueWhenAbsent);
        }

        void moveAttribute (XmlElement& source, const juce::Identifier& from, XmlElement& dest, const juce::Identifier& to)
        {
            if (! source.hasAttribute (from.toString()) || (&source == &dest && from == to))
                return;

            const auto text = source.getStringAttribute (from);
            dest.setAttribute (to, text);
            source.removeAttribute (from);
        }

        void renameAttribute (XmlElement& e, const juce::Identifier& from, const juce::Identifier& to)
        {
            moveAttribute (e, from, e, to);
        }

        void moveAttributeToFront (XmlElement& e, const juce::Identifier& name)
        {
            if (! e.hasAttribute (name.toString()))
                return;

            std::vector<std::pair<juce::Identifier, juce::String>> others;

            for (int i = 0; i < e.getNumAttributes(); ++i)
                if (e.getAttributeName (i) != name.toString())
                    others.emplace_back (e.getAttributeName (i), e.getAttributeValue (i));

            const auto value = e.getStringAttribute (name);
            e.removeAllAttributes();
            e.setAttribute (name, value);

            for (auto& [otherName, otherValue] : others)
                e.setAttribute (otherName, otherValue);
        }

        void replaceInAttribute (XmlElement& e, const juce::Identifier& name, juce::StringRef from, juce::StringRef to)
        {
            if (e.hasAttribute (name.toString()))
                e.setAttribute (name, e.getStringAttribute (name).replace (from, to));
        }

        juce::String curveFromRamped (const XmlElement& oldTempo)
        {
            return readInt (oldTempo, "ramped") != 0 ? "0.0" : "1.0";
        }

        //==============================================================================
        bool isTrackElement (const XmlElement& e)
        {
            static const char* const names[] = { "TRACK", "FOLDERTRACK", "AUTOMATIONTRACK", "MARKERTRACK", "TEMPOTRACK", "CHORDTRACK", "ARRANGERTRACK", "MASTERTRACK" };

            return std::any_of (std::begin (names), std::end (names), [&] (auto* n)
                                { return e.getTagName() == n; });
        }

        bool isModifierElement (const XmlElement& e)
        {
            static const char* const names[] = { "LFO", "BREAKPOINTOSCILLATOR", "STEP", "ENVELOPEFOLLOWER", "RANDOM", "MIDITRACKER" };

            return std::any_of (std::begin (names), std::end (names), [&] (auto* n)
                                { return e.getTagName() == n; });
        }

        /** Every track element reached from the root through track elements only, in document order. */
        void gatherTracks (XmlElement& parent, Elements& tracks)
        {
            for (auto* child : childElements (parent))
            {
                if (isTrackElement (*child))
                {
                    tracks.push_back (child);
                    gatherTracks (*child, tracks);
                }
            }
        }

        //==============================================================================
        void convertTempoSequence (XmlElement& root)
        {
            const auto oldTempos = childrenNamed (root, "TEMPO");
            auto* sequence = findChild (root, "TEMPOSEQUENCE");

            if (! oldTempos.empty())
            {
                if (sequence == nullptr)
                    sequence = root.createNewChildElement ("TEMPOSEQUENCE");

                for (auto* old : oldTempos)
                {
                    auto* tempo = sequence->createNewChildElement ("TEMPO");
                    writeInt (*tempo, "startBeat", readInt (*old, "startBeat"));
                    tempo->setAttribute ("bpm", readDouble (*old, "bpm"));
                    tempo->setAttribute ("curve", curveFromRamped (*old));

                    auto* timeSig = sequence->createNewChildElement ("TIMESIG");

                    for (auto* name : { "startBeat", "numerator", "denominator", "triplets" })
                        writeInt (*timeSig, name, readInt (*old, name));

                    root.removeChildElement (old, true);
                }
            }
            else if (sequence != nullptr)
            {
                Elements withTimeSig;

                for (auto* tempo : childrenNamed (*sequence, "TEMPO"))
                    if (tempo->hasAttribute ("numerator") || tempo->hasAttribute ("denominator") || tempo->hasAttribute ("triplets"))
                        withTimeSig.push_back (tempo);

                for (auto* tempo : withTimeSig)
                {
                    auto timeSig = std::make_unique<XmlElement> ("TIMESIG");

                    for (auto* name : { "startBeat", "numerator", "denominator", "triplets" })
                        writeInt (*timeSig, name, readInt (*tempo, name));

                    tempo->setAttribute ("curve", curveFromRamped (*tempo));

                    for (auto* name : { "numerator", "denominator", "triplets", "ramped" })
                        tempo->removeAttribute (name);

                    sequence->addChildElement (timeSig.release());
                }
            }
        }

        void convertOldMarkers (XmlElement& root)
        {
            auto* viewState = findChild (root, "VIEWSTATE");

            if (viewState == nullptr)
                return;

            const auto markers = childrenNamed (*viewState, "MARKER");

            if (markers.empty())
                return;

            auto* markerTrack = findChild (root, "MARKERTRACK");

            if (markerTrack == nullptr)
            {
                markerTrack = root.createNewChildElement ("MARKERTRACK");
                markerTrack->setAttribute ("name", TRANS ("Marker"));
                markerTrack->setAttribute ("trackType", "0");
            }

            for (auto* marker : markers)
            {
                auto* clip = markerTrack->createNewChildElement ("CLIP");
                clip->setAttribute ("name", "Marker");
                writeInt (*clip, "markerID", readInt (*marker, "number"));
                clip->setAttribute ("type", "absoluteMarker");
                clip->setAttribute ("start", readDouble (*marker, "time"));
                clip->setAttribute ("length", 2.0);
            }
        }

        void convertVideo (XmlElement& root)
        {
            if (findChild (root, "VIDEO") != nullptr)
                return;

            auto* viewState = findChild (root, "VIEWSTATE");

            if (viewState == nullptr)
                return;

            auto* video = root.createNewChildElement ("VIDEO");

            for (auto* name : { "videoFile", "videoOffset", "videoMuted", "videoSource" })
                moveAttribute (*viewState, name, *video, name);
        }

        void convertTransport (XmlElement& root)
        {
            auto* viewState = findChild (root, "VIEWSTATE");

            if (viewState == nullptr)
                return;

            auto& transport = findOrCreateChild (root, "TRANSPORT");

            static const std::pair<const char*, const char*> moves[] = {
                { "markIn", "loopPoint1" },
                { "markOut", "loopPoint2" },
                { "loopPlayback", "looping" },
                { "automationRead", "automationRead" },
                { "recordPunchInOut", "recordPunchInOut" },
                { "endToEnd", "endToEnd" },
                { "midiTimecodeOffset", "midiTimecodeOffset" },
                { "midiTimecodeEnabled", "midiTimecodeEnabled" },
                { "midiTimecodeIgnoringHours", "midiTimecodeIgnoringHours" },
                { "midiTimecodeSourceDevice", "midiTimecodeSourceDevice" },
                { "midiMachineControlSourceDevice", "midiMachineControlSourceDevice" },
                { "midiMachineControlDestDevice", "midiMachineControlDestDevice" },
            };

            for (auto& [from, to] : moves)
                moveAttribute (*viewState, from, transport, to);
        }

        void convertPitchSequence (XmlElement& root)
        {
            if (auto* pitchSequence = findChild (root, "PITCHSEQUENCE"))
                for (auto* pitch : childrenNamed (*pitchSequence, "PITCH"))
                    renameAttribute (*pitch, "start", "startBeat");
        }

        void mergeMarkerTracks (XmlElement& root)
        {
            const auto markerTracks = childrenNamed (root, "MARKERTRACK");

            if (markerTracks.empty())
                return;

            auto* first = markerTracks.front();

            for (auto i = markerTracks.begin() + 1; i != markerTracks.end(); ++i)
            {
                for (auto* clip : childrenNamed (**i, "CLIP"))
                    first->addChildElement (new XmlElement (*clip));

                root.removeChildElement (*i, true);
            }

            first->removeAttribute ("trackType");
        }

        //==============================================================================
        /** Seconds to beats in MIDI sequences older than version 1, then note expression
            controllers to note expression elements. */
        void convertMidiTimes (XmlElement& e, double factor)
        {
            for (auto* sequence : childrenNamed (e, "MIDISEQUENCE"))
            {
                if (sequence->hasAttribute ("ver") && readInt (*sequence, "ver") >= 1)
                    continue;

                for (auto* event : childElements (*sequence))
                {
                    if (isNamed (*event, "NOTE"))
                    {
                        const auto time = readDouble (*event, "t");
                        const auto length = readDouble (*event, "l");
                        event->removeAttribute ("t");
                        event->setAttribute ("b", time * factor);
                        event->setAttribute ("l", std::max (length * factor, 0.0));
                    }
                    else if (isNamed (*event, "CONTROL"))
                    {
                        const auto time = readDouble (*event, "time");
                        event->removeAttribute ("time");
                        event->setAttribute ("b", time * factor);
                    }
                    else if (isNamed (*event, "SYSEX"))
                    {
                        event->setAttribute ("time", readDouble (*event, "time") * factor);
                    }
                }
            }

            for (auto* child : childElements (e))
                if (! isNamed (*child, "MIDISEQUENCE"))
                    convertMidiTimes (*child, factor);

            for (auto* sequence : childrenNamed (e, "MIDISEQUENCE"))
            {
                for (auto* note : childrenNamed (*sequence, "NOTE"))
                {
                    auto* noteExpression = findChild (*note, "NA");
                    auto* controllers = noteExpression != nullptr ? findChild (*noteExpression, "MIDISEQUENCE") : nullptr;

                    if (controllers == nullptr || controllers->getBoolAttribute ("converted"))
                        continue;

                    controllers->setAttribute ("converted", "1");

                    for (auto* control : childrenNamed (*controllers, "CONTROL"))
                    {
                        const auto type = readInt (*control, "type");
                        const auto value = readDouble (*control, "val") / 16383.0;
                        const char* name = nullptr;
                        double v = 0.0;

                        if (type == 71)
                        {
                            name = "TIMBRE";
                            v = value;
                        }
                        else if (type == 4101)
                        {
                            name = "PITCHBEND";
                            v = (double) (juce::jlimit (0.0f, 1.0f, (float) value) * 96.0f - 48.0f);
                        }
                        else if (type == 4103)
                        {
                            name = "PRESSURE";
                            v = (double) (float) value;
                        }
                        else
                        {
                            continue;
                        }

                        auto* expression = note->createNewChildElement (name);
                        expression->setAttribute ("b", readDouble (*control, "b"));
                        expression->setAttribute ("v", v);
                    }
                }
            }
        }

        //==============================================================================
        void copyNoteExpressionValues (XmlElement& parent)
        {
            for (auto* child : childElements (parent))
            {
                if (! isNamed (*child, "CLIP"))
                {
                    copyNoteExpressionValues (*child);
                    continue;
                }

                auto* sequence = findChild (*child, "MIDISEQUENCE");

                if (sequence == nullptr)
                    continue;

                for (auto* note : childrenNamed (*sequence, "NOTE"))
                {
                    if (note->getNumChildElements() == 0 || note->hasAttribute ("bend"))
                        continue;

                    static const std::pair<const char*, const char*> values[] = {
                        { "timb", "TIMBRE" }, { "pres", "PRESSURE" }, { "bend", "PITCHBEND" }
                    };

                    for (auto& [attribute, elementName] : values)
                        if (auto* expression = findChild (*note, elementName); expression != nullptr && expression->hasAttribute ("v"))
                            note->setAttribute (attribute, expression->getStringAttribute ("v"));
                }
            }
        }

        //==============================================================================
        void convertPlugin (XmlElement& plugin)
        {
            if (auto* vstData = findChild (plugin, "VSTDATA"))
            {
                plugin.setAttribute ("state", vstData->getAllSubText().trim());
                plugin.removeChildElement (vstData, true);
            }
            else if (plugin.getStringAttribute ("type") == "auxsend" && plugin.hasAttribute ("gain"))
            {
                const auto gainDb = (float) readDouble (plugin, "gain");
                const auto position = gainDb <= -100.0f ? 0.0f : std::exp ((gainDb - 6.0f) * 0.05f);
                plugin.setAttribute ("auxSendSliderPos", (double) position);
                plugin.removeAttribute ("gain");
            }
        }

        void convertStepClip (XmlElement& clip)
        {
            const auto channels = childrenNamed (clip, "CHANNEL");
            const auto patterns = childrenNamed (clip, "PATTERN");

            if (channels.empty() && patterns.empty())
                return;

            auto newPatterns = std::make_unique<XmlElement> ("PATTERNS");
            auto newChannels = std::make_unique<XmlElement> ("CHANNELS");

            for (auto* pattern : patterns)
                newPatterns->addChildElement (new XmlElement (*pattern));

            for (auto* channel : channels)
                newChannels->addChildElement (new XmlElement (*channel));

            clip.deleteAllChildElements();

            for (auto* pattern : childrenNamed (*newPatterns, "PATTERN"))
            {
                for (auto* channel : childrenNamed (*pattern, "CHANNEL"))
                {
                    channel->setAttribute ("pattern", channel->getAllSubText().trim());
                    channel->deleteAllChildElements();
                }
            }

            for (auto* channel : childrenNamed (*newChannels, "CHANNEL"))
            {
                renameAttribute (*channel, "noteNumber", "note");
                renameAttribute (*channel, "noteValue", "velocity");
            }

            clip.addChildElement (newChannels.release());
            clip.addChildElement (newPatterns.release());
        }

        //==============================================================================
        void convertTrackTags (const Elements& tracks)
        {
            for (auto* track : tracks)
            {
                if (! track->hasAttribute ("tags"))
                    continue;

                auto text = track->getStringAttribute ("tags");

                if (text.contains (","))
                    text = juce::StringArray::fromTokens (text, ",", "\"").joinIntoString ("|");

                juce::StringArray kept;

                for (auto& token : juce::StringArray::fromTokens (text, "|", "\""))
                {
                    auto tag = token.trimCharactersAtStart ("_").trimCharactersAtEnd ("_").trim();

                    if (tag.isNotEmpty())
                        kept.add (tag);
                }

                track->setAttribute ("tags", kept.joinIntoString ("|"));
            }
        }

        void nestTracks (XmlElement& root, const Elements& tracks)
        {
            for (auto* track : tracks)
            {
                const auto parentID = readInt (*track, "parentId");
                track->removeAttribute ("parentId");

                if (parentID == 0)
                    continue;

                auto parent = std::find_if (tracks.begin(), tracks.end(), [parentID] (XmlElement* t)
                                            { return readInt (*t, "mediaId") == parentID; });

                if (parent == tracks.end())
                    continue;

                // A track can't go inside itself or inside one of its own descendants.
                if (*parent == track || track->findParentElementOf (*parent) != nullptr)
                    continue;

                if (auto* currentParent = root.findParentElementOf (track))
                {
                    currentParent->removeChildElement (track, false);
                    (*parent)->addChildElement (track);
                }
            }
        }

        void convertLFOsToModifiers (XmlElement& root, const Elements& tracks)
        {
            for (auto* track : tracks)
            {
                auto* lfos = findChild (*track, "LFOS");

                if (lfos == nullptr)
                    continue;

                auto& modifiers = findOrCreateChild (*track, "MODIFIERS");

                for (auto* lfo : childrenNamed (*lfos, "LFO"))
                {
                    auto* copy = new XmlElement (*lfo);
                    modifiers.addChildElement (copy);

                    copy->setAttribute ("syncType", "1");
                    copy->setAttribute ("depth", readDouble (*lfo, "intensity", 50.0) / 100.0);
                    copy->setAttribute ("phase", readDouble (*lfo, "phase") / 360.0);

                    if (! lfo->hasAttribute ("sync") || readInt (*lfo, "sync") != 0)
                    {
                        copy->setAttribute ("rateType", (double) (readInt (*lfo, "beat") + 1));
                        copy->setAttribute ("rate", 1.0);
                    }
                    else
                    {
                        copy->setAttribute ("rateType", "0");
                        copy->setAttribute ("rate", readDouble (*lfo, "frequency", 1.0));
                    }
                }

                track->removeChildElement (lfos, true);
            }

            Elements plugins;
            gatherNamed (root, "PLUGIN", plugins);
            gatherNamed (root, "FILTER", plugins);

            for (auto* plugin : plugins)
            {
                auto& assignments = findOrCreateChild (*plugin, "MODIFIERASSIGNMENTS");
                Elements converted;

                for (auto* source : childrenNamed (*plugin, "AUTOMATIONSOURCE"))
                {
                    if (! source->hasAttribute ("lfoSource"))
                        continue;

                    auto* assignment = assignments.createNewChildElement ("LFO");
                    assignment->setAttribute ("source", source->getStringAttribute ("lfoSource"));
                    assignment->setAttribute ("paramID", source->getStringAttribute ("paramName"));
                    assignment->setAttribute ("value", 1);
                    converted.push_back (source);
                }

                for (auto* source : converted)
                    plugin->removeChildElement (source, true);
            }
        }

        //==============================================================================
        void convertTimecodeFormat (XmlElement& root)
        {
            const auto format = root.getStringAttribute ("timecodeFormat");
            const auto fps = readInt (root, "fps");
            root.removeAttribute ("fps");

            juce::String newFormat;

            if (format == "0" || format.contains ("milli"))
                newFormat = "seconds";
            else if (format == "1" || format.contains ("beat"))
                newFormat = "beats";
            else if (format == "2")
                newFormat = "fps24";
            else if (format == "3")
                newFormat = "fps25";
            else if (format == "4")
                newFormat = "fps30";
            else if (format == "frames" && (fps == 24 || fps == 25 || fps == 30))
                newFormat = "fps" + juce::String (fps);

            if (newFormat.isNotEmpty())
                root.setAttribute ("timecodeFormat", newFormat);
        }

        void renameLegacyAttributes (XmlElement& e)
        {
            if (isNamed (e, "TAKE") || isNamed (e, "SOUND"))
            {
                renameAttribute (e, "mediaId", "source");
            }
            else if (isModifierElement (e) || isTrackElement (e) || isNamed (e, "MACROPARAMETERS") || isNamed (e, "MACROPARAMETER"))
            {
                renameAttribute (e, "mediaId", "id");
                renameAttribute (e, "markerId", "markerID");
                renameAttribute (e, "groupId", "groupID");
                renameAttribute (e, "linkId", "linkID");
                renameAttribute (e, "currentAutoParamFilter", "currentAutoParamPluginID");

                if (e.hasAttribute ("maxNumChannels"))
                {
                    if (! e.hasAttribute ("mpeMode") && readInt (e, "maxNumChannels") != 0)
                        e.setAttribute ("mpeMode", "1");

                    e.removeAttribute ("maxNumChannels");
                }

                replaceInAttribute (e, "ghostTracks", "|", ",");
            }
            else if (isNamed (e, "CONTROLLERMAPPINGS"))
            {
                renameAttribute (e, "filterid", "pluginID");
            }
            else if (isNamed (e, "VIEWSTATE"))
            {
                renameAttribute (e, "videoFileId", "videoSource");
                renameAttribute (e, "filterAreaWidth", "pluginAreaWidth");
                renameAttribute (e, "filtersVisible", "pluginsVisible");
                replaceInAttribute (e, "hiddenClips", "|", ",");
                replaceInAttribute (e, "lockedClips", "|", ",");
            }
            else if (isNamed (e, "DEVICESEX"))
            {
                e.setTagName ("INPUTDEVICES");
            }
            else if (isNamed (e, "INPUTDEVICE"))
            {
                const auto name = e.getStringAttribute ("name");

                if (name.endsWith (" A") || name.endsWith (" M"))
                {
                    e.setAttribute ("sourceTrack", name.upToLastOccurrenceOf (" ", false, false));
                    e.setAttribute ("type", name.endsWith (" M") ? "MIDI" : "audio");
                    e.removeAttribute ("name");
                }
            }
            else if (isNamed (e, "INPUTDEVICEDESTINATION"))
            {
                renameAttribute (e, "targetTrack", "targetID");
            }
            else if (isNamed (e, "RENDER"))
            {
                renameAttribute (e, "renderFilter", "renderPlugins");
            }

            moveAttributeToFront (e, "id");
        }

        juce::String elementNameForClipType (const juce::String& type)
        {
            static const std::pair<const char*, const char*> names[] = {
                { "wave", "AUDIOCLIP" },
                { "midi", "MIDICLIP" },
                { "edit", "EDITCLIP" },
                { "sequencer", "STEPCLIP" },
                { "marker", "MARKERCLIP" },
                { "barsBeatsMarker", "MARKERCLIP" },
                { "absoluteMarker", "MARKERCLIP" },
                { "chord", "CHORDCLIP" },
                { "arranger", "ARRANGERCLIP" },
                { "container", "CONTAINERCLIP" },
            };

            for (auto& [clipType, elementName] : names)
                if (type == clipType)
                    return elementName;

            return {};
        }

        void renameLegacyElements (XmlElement& e)
        {
            static const std::pair<const char*, const char*> names[] = {
                { "FILTER", "PLUGIN" },
                { "FILTERINSTANCE", "PLUGININSTANCE" },
                { "FILTERCONNECTION", "CONNECTION" },
                { "MASTERFILTERS", "MASTERPLUGINS" },
                { "RACKFILTER", "RACK" },
                { "RACKFILTERS", "RACKS" },
            };

            for (auto& [oldName, newName] : names)
            {
                if (isNamed (e, oldName))
                {
                    e.setTagName (newName);
                    break;
                }
            }

            if (isNamed (e, "CONNECTION"))
            {
                for (auto* end : { "src", "dst" })
                    if (e.getStringAttribute (end) == "0/0")
                        e.setAttribute (end, "0");
            }
            else if (isNamed (e, "CLIP"))
            {
                // A clip of a kind this version doesn't know keeps its element and its type,
                // so that nothing of it is lost.
                if (auto newName = elementNameForClipType (e.getStringAttribute ("type")); newName.isNotEmpty())
                {
                    e.setTagName (newName);
                    e.removeAttribute ("type");
                }
            }
            else if (isNamed (e, "MIDISEQUENCE"))
            {
                e.setTagName ("SEQUENCE");
                e.removeAttribute ("ver");
            }
            else if (isNamed (e, "NOTE"))
            {
                renameAttribute (e, "noteOffVelocity", "lift");

                static const std::tuple<const char*, const char*, double> expressions[] = {
                    { "initialTimbre", "timb", 0.5 },
                    { "initialPressure", "pres", 0.0 },
                    { "initialPitchbend", "bend", 0.0 },
                };

                for (auto& [oldName, newName, defaultValue] : expressions)
                {
                    if (! e.hasAttribute (oldName))
                        continue;

                    if (readDouble (e, oldName) == defaultValue)
                        e.removeAttribute (oldName);
                    else
                        renameAttribute (e, oldName, newName);
                }
            }
        }
    } // namespace

    //==============================================================================
    void OldEditConversion::convert (juce::XmlElement& root)
    {
        CRASH_TRACER;

        convertTempoSequence (root);
        convertOldMarkers (root);
        convertVideo (root);
        convertTransport (root);
        convertPitchSequence (root);
        mergeMarkerTracks (root);
        convertMidiVersion (root);
        copyNoteExpressionValues (root);

        forEachDescendantChildrenFirst (root, [] (XmlElement& e)
                                        {
                                            if (isNamed (e, "PLUGIN"))
                                                convertPlugin (e);
                                            else if (isNamed (e, "CLIP"))
                                                convertStepClip (e); });

        Elements tracks;
        gatherTracks (root, tracks);
        convertTrackTags (tracks);
        nestTracks (root, tracks);
        convertLFOsToModifiers (root, tracks);

        if (! isNamed (root, "EDIT"))
        {
            convertLegacyIDs (root);
            return;
        }

        if (root.getStringAttribute ("projectID").isEmpty())
        {
            renameAttribute (root, "mediaId", "projectID");
            moveAttributeToFront (root, "projectID");
            moveAttributeToFront (root, "appVersion");
            convertLegacyIDs (root);
        }

        convertTimecodeFormat (root);

        Elements destinations;
        gatherNamed (root, "INPUTDEVICEDESTINATION", destinations);

        for (auto* destination : destinations)
            renameAttribute (*destination, "targetTrack", "targetID");
    }

    juce::ValueTree OldEditConversion::convert (const juce::ValueTree& tree)
    {
        if (! tree.isValid())
            return tree;

        auto xml = tree.createXml();

        if (xml == nullptr)
            return tree;

        convert (*xml);
        return juce::ValueTree::fromXml (*xml);
    }

    void OldEditConversion::convertMidiVersion (juce::XmlElement& root)
    {
        CRASH_TRACER;

        auto* sequence = findChild (root, "TEMPOSEQUENCE");

        if (sequence == nullptr)
            return;

        // Old sequences count in seconds at the edit's first tempo.
        auto bpm = 120.0;

        if (auto* firstTempo = findChild (*sequence, "TEMPO"))
            if (auto value = readDouble (*firstTempo, "bpm"); std::isfinite (value) && value > 0.0)
                bpm = value;

        for (auto* track : childrenNamed (root, "TRACK"))
        {
            for (auto* clip : childrenNamed (*track, "CLIP"))
            {
                auto speed = readDouble (*clip, "speed", 1.0);

                if (! std::isfinite (speed) || speed <= 0.0)
                    speed = 1.0;

                convertMidiTimes (*clip, bpm / 60.0 / speed);
            }
        }
    }

    void OldEditConversion::convertLegacyIDs (juce::XmlElement& root)
    {
        forEachElementChildrenFirst (root, renameLegacyAttributes);

        std::uint64_t nextID = 1001;
        EditItemID::remapIDsInXml (root, [&nextID]
                                   { return EditItemID::fromRawID (nextID++); });

        forEachElementChildrenFirst (root, renameLegacyElements);
    }
} // namespace ostrel::engine
