#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_OldEditConversion.h>
#include <zephlan_test_support/TemporaryFolder.h>

using ostrel::engine::OldEditConversion;

namespace
{
    using OldEditConversionTests = zephlan::test::TemporaryFolderFixture;

    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    juce::String convertText (const juce::String& text)
    {
        auto xml = juce::parseXML (text);

        if (xml == nullptr)
            return "not XML";

        OldEditConversion::convert (*xml);
        return toText (*xml);
    }

    struct Case
    {
        const char* name;
        const char* input;
        const char* expected;
        bool hasTextContent = false; // value trees keep no text
        bool settled = true;         // converting the result again changes nothing
    };

    const Case cases[] = {
        { "current layout: only the small clean-ups",
          R"(<EDIT appVersion="Zephlan 1.0" projectID="1/2" timecodeFormat="beats" fps="25"><VIEWSTATE viewLeft="0"/>)"
          R"(<TRANSPORT looping="1"/><TEMPOSEQUENCE><TEMPO startBeat="0.0" bpm="120.0" curve="1.0"/><TIMESIG startBeat="0.0" numerator="4" denominator="4"/></TEMPOSEQUENCE>)"
          R"(<TRACK id="1001" name="Audio 1"><AUDIOCLIP id="1002" source="a.wav"/><PLUGIN type="volume" id="1003"/><PLUGIN type="level" id="1004"><MODIFIERASSIGNMENTS/></PLUGIN></TRACK>)"
          R"(<INPUTDEVICES><INPUTDEVICE sourceTrack="1001"><INPUTDEVICEDESTINATION targetTrack="1001"/></INPUTDEVICE></INPUTDEVICES></EDIT>)",
          R"(<EDIT appVersion="Zephlan 1.0" projectID="1/2" timecodeFormat="beats"><VIEWSTATE viewLeft="0"/>)"
          R"(<TRANSPORT looping="1"/><TEMPOSEQUENCE><TEMPO startBeat="0.0" bpm="120.0" curve="1.0"/><TIMESIG startBeat="0.0" numerator="4" denominator="4"/></TEMPOSEQUENCE>)"
          R"(<TRACK id="1001" name="Audio 1"><AUDIOCLIP id="1002" source="a.wav"/><PLUGIN type="volume" id="1003"><MODIFIERASSIGNMENTS/></PLUGIN><PLUGIN type="level" id="1004"><MODIFIERASSIGNMENTS/></PLUGIN></TRACK>)"
          R"(<INPUTDEVICES><INPUTDEVICE sourceTrack="1001"><INPUTDEVICEDESTINATION targetID="1001"/></INPUTDEVICE></INPUTDEVICES><VIDEO/></EDIT>)" },

        { "root tempos become tempo and time signature pairs",
          R"(<EDIT projectID="1/2"><TEMPO startBeat="0" bpm="100" ramped="1" numerator="3" denominator="4"/><TEMPO startBeat="8.7" bpm="140.5" colour="red"/></EDIT>)",
          R"(<EDIT projectID="1/2"><TEMPOSEQUENCE><TEMPO startBeat="0" bpm="100.0" curve="0.0"/><TIMESIG startBeat="0" numerator="3" denominator="4" triplets="0"/>)"
          R"(<TEMPO startBeat="8" bpm="140.5" curve="1.0"/><TIMESIG startBeat="8" numerator="0" denominator="0" triplets="0"/></TEMPOSEQUENCE></EDIT>)" },

        { "time signatures move out of sequence tempos",
          R"(<EDIT projectID="1/2"><TEMPOSEQUENCE><TEMPO startBeat="0" bpm="120" numerator="6" denominator="8" ramped="0"/><TEMPO startBeat="4" bpm="90" curve="0.5"/></TEMPOSEQUENCE></EDIT>)",
          R"(<EDIT projectID="1/2"><TEMPOSEQUENCE><TEMPO startBeat="0" bpm="120" curve="1.0"/><TEMPO startBeat="4" bpm="90" curve="0.5"/>)"
          R"(<TIMESIG startBeat="0" numerator="6" denominator="8" triplets="0"/></TEMPOSEQUENCE></EDIT>)" },

        { "view state: markers, video and transport",
          R"(<EDIT projectID="1/2"><VIEWSTATE markIn="1.5" markOut="3" loopPlayback="1" videoFile="v.mp4" other="x"><MARKER number="3" time="1.5"/></VIEWSTATE></EDIT>)",
          R"(<EDIT projectID="1/2"><VIEWSTATE other="x"><MARKER number="3" time="1.5"/></VIEWSTATE>)"
          R"(<MARKERTRACK name="Marker"><CLIP name="Marker" markerID="3" type="absoluteMarker" start="1.5" length="2.0"/></MARKERTRACK>)"
          R"(<VIDEO videoFile="v.mp4"/><TRANSPORT loopPoint1="1.5" loopPoint2="3" looping="1"/></EDIT>)",
          false,
          false }, // the old markers stay in the view state and are added again

        { "pitches and marker tracks",
          R"(<EDIT projectID="1/2"><PITCHSEQUENCE><PITCH start="0" pitch="60"/></PITCHSEQUENCE><MARKERTRACK id="5" trackType="0"><CLIP id="6"/></MARKERTRACK>)"
          R"(<MARKERTRACK id="7"><CLIP id="8"/><CLIP id="9"/></MARKERTRACK></EDIT>)",
          R"(<EDIT projectID="1/2"><PITCHSEQUENCE><PITCH pitch="60" startBeat="0"/></PITCHSEQUENCE><MARKERTRACK id="5"><CLIP id="6"/><CLIP id="8"/><CLIP id="9"/></MARKERTRACK></EDIT>)" },

        // Old sequences count in seconds at the first tempo, here 90 bpm from a root tempo;
        // a speed of 0 counts as 1. Sequences of version 1 are left alone.
        { "old MIDI times become beats",
          R"(<EDIT projectID="1/2"><TEMPO startBeat="0" bpm="90"/><TRACK id="1"><CLIP id="2" speed="0"><MIDISEQUENCE><NOTE p="60" t="2" l="1"/>)"
          R"(<CONTROL type="7" time="0.5" val="3"/><SYSEX time="1"/></MIDISEQUENCE></CLIP><CLIP id="3" speed="2"><MIDISEQUENCE ver="1"><NOTE p="60" b="4" l="1"/></MIDISEQUENCE></CLIP></TRACK></EDIT>)",
          R"(<EDIT projectID="1/2"><TRACK id="1"><CLIP id="2" speed="0"><MIDISEQUENCE><NOTE p="60" l="1.5" b="3.0"/><CONTROL type="7" val="3" b="0.75"/><SYSEX time="1.5"/></MIDISEQUENCE></CLIP>)"
          R"(<CLIP id="3" speed="2"><MIDISEQUENCE ver="1"><NOTE p="60" b="4" l="1"/></MIDISEQUENCE></CLIP></TRACK>)"
          R"(<TEMPOSEQUENCE><TEMPO startBeat="0" bpm="90.0" curve="1.0"/><TIMESIG startBeat="0" numerator="0" denominator="0" triplets="0"/></TEMPOSEQUENCE></EDIT>)",
          false,
          false }, // a sequence without a version is taken as old again

        { "old MIDI times without a tempo count at 120 bpm, with the clip's speed",
          R"(<EDIT projectID="1/2"><TEMPOSEQUENCE bpm="60"/><TRACK><CLIP speed="4"><MIDISEQUENCE ver="0"><NOTE t="1" l="-1"/></MIDISEQUENCE></CLIP></TRACK></EDIT>)",
          R"(<EDIT projectID="1/2"><TEMPOSEQUENCE bpm="60"/><TRACK><CLIP speed="4"><MIDISEQUENCE ver="0"><NOTE l="0.0" b="0.5"/></MIDISEQUENCE></CLIP></TRACK></EDIT>)",
          false,
          false },

        { "note expression controllers become note expression values",
          R"(<EDIT projectID="1/2"><TEMPOSEQUENCE><TEMPO bpm="60"/></TEMPOSEQUENCE><TRACK><CLIP><MIDISEQUENCE ver="1"><NOTE b="1" l="1"><NA><MIDISEQUENCE>)"
          R"(<CONTROL type="71" b="0.5" val="16383"/><CONTROL type="4101" b="0.25" val="0"/><CONTROL type="4103" b="0" val="8191.5"/><CONTROL type="7" b="0" val="1"/>)"
          R"(</MIDISEQUENCE></NA></NOTE></MIDISEQUENCE></CLIP></TRACK></EDIT>)",
          R"(<EDIT projectID="1/2"><TEMPOSEQUENCE><TEMPO bpm="60"/></TEMPOSEQUENCE><TRACK><CLIP><MIDISEQUENCE ver="1"><NOTE b="1" l="1" timb="1.0" pres="0.5" bend="-48.0"><NA><MIDISEQUENCE converted="1">)"
          R"(<CONTROL type="71" b="0.5" val="16383"/><CONTROL type="4101" b="0.25" val="0"/><CONTROL type="4103" b="0" val="8191.5"/><CONTROL type="7" b="0" val="1"/>)"
          R"(</MIDISEQUENCE></NA><TIMBRE b="0.5" v="1.0"/><PITCHBEND b="0.25" v="-48.0"/><PRESSURE b="0.0" v="0.5"/></NOTE></MIDISEQUENCE></CLIP></TRACK></EDIT>)" },

        { "plugin data, aux send levels and step clips",
          R"(<EDIT projectID="1/2"><TRACK id="1"><PLUGIN type="vst" id="2"><VSTDATA>  abc=  </VSTDATA></PLUGIN><PLUGIN type="auxsend" gain="6" id="3"/><PLUGIN type="auxsend" gain="-100" id="4"/>)"
          R"(<CLIP id="5"><CHANNEL noteNumber="36" noteValue="100"/><PATTERN><CHANNEL> 1010 </CHANNEL></PATTERN><OTHER/></CLIP></TRACK></EDIT>)",
          R"(<EDIT projectID="1/2"><TRACK id="1"><PLUGIN type="vst" id="2" state="abc="><MODIFIERASSIGNMENTS/></PLUGIN><PLUGIN type="auxsend" id="3" auxSendSliderPos="1.0"><MODIFIERASSIGNMENTS/></PLUGIN>)"
          R"(<PLUGIN type="auxsend" id="4" auxSendSliderPos="0.0"><MODIFIERASSIGNMENTS/></PLUGIN>)"
          R"(<CLIP id="5"><CHANNELS><CHANNEL note="36" velocity="100"/></CHANNELS><PATTERNS><PATTERN><CHANNEL pattern="1010"/></PATTERN></PATTERNS></CLIP></TRACK></EDIT>)",
          true },

        // A parent that is the track itself or inside it would nest the track in itself:
        // such a track stays where it is.
        { "track tags, nesting and LFOs",
          R"(<EDIT projectID="1/2"><TRACK id="1" mediaId="10" tags="_Drums_, Bass"/><FOLDERTRACK id="2" mediaId="20"><TRACK id="3" mediaId="30" parentId="20"/></FOLDERTRACK>)"
          R"(<TRACK id="4" mediaId="40" parentId="20" tags="|__|a b|"/><TRACK id="5" mediaId="50" parentId="99"/>)"
          R"(<FOLDERTRACK id="6" mediaId="60" parentId="70"><FOLDERTRACK id="7" mediaId="70"/></FOLDERTRACK>)"
          R"(<TRACK id="8" mediaId="80" parentId="80"><LFOS><LFO intensity="25" phase="90" beat="2"/><LFO sync="0" frequency="4"/></LFOS></TRACK></EDIT>)",
          R"(<EDIT projectID="1/2"><TRACK id="1" mediaId="10" tags="Drums|Bass"/><FOLDERTRACK id="2" mediaId="20"><TRACK id="3" mediaId="30"/><TRACK id="4" mediaId="40" tags="a b"/></FOLDERTRACK>)"
          R"(<TRACK id="5" mediaId="50"/><FOLDERTRACK id="6" mediaId="60"><FOLDERTRACK id="7" mediaId="70"/></FOLDERTRACK>)"
          R"(<TRACK id="8" mediaId="80"><MODIFIERS><LFO intensity="25" phase="0.25" beat="2" syncType="1" depth="0.25" rateType="3.0" rate="1.0"/>)"
          R"(<LFO sync="0" frequency="4" syncType="1" depth="0.5" phase="0.0" rateType="0" rate="4.0"/></MODIFIERS></TRACK></EDIT>)" },

        { "an edit with a project keeps its identifiers and names",
          R"(<EDIT projectID="1/2"><TRACK id="7"><CLIP id="9" type="wave"/><FILTER id="8"><AUTOMATIONSOURCE lfoSource="9" paramName="cutoff"/><AUTOMATIONSOURCE paramName="q"/></FILTER></TRACK></EDIT>)",
          R"(<EDIT projectID="1/2"><TRACK id="7"><CLIP id="9" type="wave"/><FILTER id="8"><AUTOMATIONSOURCE paramName="q"/>)"
          R"(<MODIFIERASSIGNMENTS><LFO source="9" paramID="cutoff" value="1"/></MODIFIERASSIGNMENTS></FILTER></TRACK></EDIT>)" },

        // Unknown clip kinds keep their "CLIP" element and type.
        { "an edit without a project is renumbered and renamed",
          R"(<EDIT appVersion="Old 3" mediaId="7/8" fps="25" timecodeFormat="frames"><VIEWSTATE hiddenClips="12|13|99" filtersVisible="1"/>)"
          R"(<MASTERFILTERS><FILTER id="40" type="volume"/></MASTERFILTERS>)"
          R"(<TRACK mediaId="12" name="A" maxNumChannels="16" ghostTracks="13|14"><CLIP id="13" type="wave"><TAKES><TAKE mediaId="3/4"/></TAKES></CLIP>)"
          R"(<CLIP id="14" type="midi" groupID="13"><MIDISEQUENCE ver="1"><NOTE b="0" l="1" initialTimbre="0.5" initialPressure="0.25" noteOffVelocity="64"/></MIDISEQUENCE></CLIP>)"
          R"(<CLIP id="15" type="video"/><FILTER id="41" type="auxsend"/></TRACK>)"
          R"(<RACKFILTERS><RACKFILTER id="50"><FILTERCONNECTION src="0/0" dst="41"/></RACKFILTER></RACKFILTERS>)"
          R"(<DEVICESEX><INPUTDEVICE name="Track 1 M"/><INPUTDEVICE name="Mic"/><INPUTDEVICEDESTINATION targetTrack="12"/></DEVICESEX></EDIT>)",
          R"(<EDIT appVersion="Old 3" projectID="7/8" timecodeFormat="fps25"><VIEWSTATE hiddenClips="1002,1003" pluginsVisible="1"/>)"
          R"(<MASTERPLUGINS><PLUGIN id="1001" type="volume"><MODIFIERASSIGNMENTS/></PLUGIN></MASTERPLUGINS>)"
          R"(<TRACK id="1002" name="A" ghostTracks="1003,1004" mpeMode="1"><AUDIOCLIP id="1003"><TAKES><TAKE source="3/4"/></TAKES></AUDIOCLIP>)"
          R"(<MIDICLIP id="1004" groupID="1003"><SEQUENCE><NOTE b="0" l="1" lift="64" pres="0.25"/></SEQUENCE></MIDICLIP>)"
          R"(<CLIP id="1005" type="video"/><PLUGIN id="1006" type="auxsend"><MODIFIERASSIGNMENTS/></PLUGIN></TRACK>)"
          R"(<RACKS><RACK id="1007"><CONNECTION src="0" dst="1006"/></RACK></RACKS>)"
          R"(<INPUTDEVICES><INPUTDEVICE sourceTrack="Track 1" type="MIDI"/><INPUTDEVICE name="Mic"/><INPUTDEVICEDESTINATION targetID="1002"/></INPUTDEVICES>)"
          R"(<VIDEO/><TRANSPORT/></EDIT>)" },

        { "a stored item is always converted as legacy",
          R"(<TRACK mediaId="3" name="T" currentAutoParamFilter="5"><CLIP id="4" type="sequencer"/><CLIP id="6"/><FILTER id="5"/></TRACK>)",
          R"(<TRACK id="1001" name="T" currentAutoParamPluginID="1004"><STEPCLIP id="1002"/><CLIP id="1003"/><PLUGIN id="1004"><MODIFIERASSIGNMENTS/></PLUGIN></TRACK>)" },
    };
} // namespace

TEST_F (OldEditConversionTests, ConvertsOldEditFiles)
{
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String expected (c.expected);

        const auto oldFile = file ("old.edit");
        ASSERT_TRUE (oldFile.replaceWithText (c.input));

        auto xml = juce::parseXML (oldFile);
        ASSERT_NE (xml, nullptr);
        OldEditConversion::convert (*xml);
        EXPECT_EQ (toText (*xml), expected);

        // Saved and loaded again, the converted edit reads the same.
        const auto newFile = file ("converted.edit");
        ASSERT_TRUE (xml->writeTo (newFile));
        auto reloaded = juce::parseXML (newFile);
        ASSERT_NE (reloaded, nullptr);
        EXPECT_EQ (toText (*reloaded), expected);

        if (! c.hasTextContent)
        {
            const auto stored = juce::ValueTree::fromXml (c.input);
            const auto original = stored.createCopy();
            const auto converted = OldEditConversion::convert (stored);
            ASSERT_TRUE (converted.isValid());
            EXPECT_EQ (toText (*converted.createXml()), expected);
            EXPECT_TRUE (stored.isEquivalentTo (original)) << "the value-tree form converts a copy";
        }
    }
}

TEST_F (OldEditConversionTests, TimecodeFormats)
{
    struct Format
    {
        const char* before;
        const char* fps;
        const char* after;
    };

    const Format formats[] = {
        { "0", "", "seconds" },
        { "millisecs", "", "seconds" },
        { "1", "", "beats" },
        { "barsbeats", "", "beats" },
        { "2", "", "fps24" },
        { "3", "", "fps25" },
        { "4", "30", "fps30" },
        { "frames", "24", "fps24" },
        { "frames", "30", "fps30" },
        { "frames", "29", "frames" },
        { "5", "", "5" },
        { "seconds", "", "seconds" },
        { "fps25", "25", "fps25" },
    };

    for (auto& f : formats)
    {
        juce::XmlElement edit ("EDIT");
        edit.setAttribute ("projectID", "1/2");
        edit.setAttribute ("timecodeFormat", f.before);

        if (*f.fps != 0)
            edit.setAttribute ("fps", f.fps);

        OldEditConversion::convert (edit);
        EXPECT_EQ (toText (edit), juce::String ("<EDIT projectID=\"1/2\" timecodeFormat=\"") + f.after + "\"/>") << f.before << " " << f.fps;
    }

    EXPECT_EQ (convertText ("<EDIT projectID='1/2' fps='30'/>"), "<EDIT projectID=\"1/2\"/>");
}

TEST_F (OldEditConversionTests, ConvertingAgainChangesNothingMore)
{
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.settled)
        {
            EXPECT_EQ (convertText (c.expected), juce::String (c.expected));
        }
    }
}

TEST_F (OldEditConversionTests, OddInputIsSkippedNotFailed)
{
    // An invalid tree comes back as it came.
    EXPECT_FALSE (OldEditConversion::convert (juce::ValueTree()).isValid());

    const char* documents[] = {
        "<EDIT/>",
        "<EDIT projectID=''><TEMPO bpm='x'/><VIEWSTATE><MARKER/></VIEWSTATE><TRACK><CLIP speed='-3'><MIDISEQUENCE><NOTE/><CONTROL/><SYSEX/></MIDISEQUENCE></CLIP></TRACK></EDIT>",
        "<EDIT projectID='1'><TRACK><CLIP><MIDISEQUENCE><NOTE><NA/></NOTE><NOTE><NA><MIDISEQUENCE converted='yes'/></NA></NOTE></MIDISEQUENCE></CLIP></TRACK></EDIT>",
        "<EDIT projectID='1'><TRACK mediaId='1' parentId='2'><TRACK mediaId='2' parentId='1'/></TRACK></EDIT>",
        "<CLIP type=''>text<NOTE initialTimbre='x'/></CLIP>",
        "<PLUGIN type='auxsend' gain='nonsense'/>",
    };

    for (auto* document : documents)
    {
        SCOPED_TRACE (document);
        auto xml = juce::parseXML (document);
        ASSERT_NE (xml, nullptr);
        OldEditConversion::convert (*xml);

        // Whatever came out is well-formed XML that reads back the same.
        const auto text = toText (*xml);
        auto reparsed = juce::parseXML (text);
        ASSERT_NE (reparsed, nullptr) << text;
        EXPECT_EQ (toText (*reparsed), text);
    }

    // Mutual parents: the outer track goes nowhere (its parent is inside it); the inner one
    // is already inside its parent and stays.
    EXPECT_EQ (convertText ("<EDIT projectID='1'><TRACK mediaId='1' parentId='2'><TRACK mediaId='2' parentId='1'/></TRACK></EDIT>"),
               "<EDIT projectID=\"1\"><TRACK mediaId=\"1\"><TRACK mediaId=\"2\"/></TRACK></EDIT>");
}
