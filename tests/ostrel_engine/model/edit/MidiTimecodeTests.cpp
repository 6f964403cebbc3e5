#include "EditServicesTestSupport.h"

#include <ostrel_engine/playback/devices/ostrel_MidiOutputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_PhysicalMidiInputDevice.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class WarningUIBehaviour : public UIBehaviour
    {
    public:
        void showWarningMessage (const juce::String& message) override { warnings.add (message); }

        juce::StringArray warnings;
    };

    class MidiTimecodeTests : public EditServicesFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            auto ui = std::make_unique<WarningUIBehaviour>();
            warningUI = ui.get();
            engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")), std::move (ui), std::make_unique<TestEngineBehaviour>());
        }

        /** Replaces the machine's MIDI ports by ports in memory. */
        void setPorts (const juce::StringArray& inputs, const juce::StringArray& outputs)
        {
            auto ports = std::make_unique<DeviceManager::InMemoryMidiPorts>();

            for (auto& name : inputs)
                ports->inputs.add ({ name, name + "-in" });

            for (auto& name : outputs)
                ports->outputs.add ({ name, name + "-out" });

            engine->getDeviceManager().setMidiPortSource (std::move (ports));
        }

        PhysicalMidiInputDevice& input (int index) const
        {
            return *dynamic_cast<PhysicalMidiInputDevice*> (engine->getDeviceManager().getMidiInDevice (index).get());
        }

        /** Which inputs accept timecode ("T"), machine control ("M") and ignore hours ("H"). */
        juce::String inputFlags() const
        {
            juce::StringArray all;

            for (int i = 0; i < engine->getDeviceManager().getNumMidiInDevices(); ++i)
            {
                auto& in = input (i);
                all.add (juce::String (in.acceptsTimecode ? "T" : "") + (in.acceptsMachineControl ? "M" : "") + (in.ignoresHours ? "H" : ""));
            }

            return all.joinIntoString ("|");
        }

        /** Counts the playback rebuilds the edit asks for, after the load's own. */
        int rebuildRequestsAfterLoad()
        {
            zephlan::test::runMessageLoopFor (20);
            return edit->getTransport().numEditChangeNotices.load();
        }

        WarningUIBehaviour* warningUI = nullptr;
    };
} // namespace

TEST_F (MidiTimecodeTests, EnablingPicksTheFirstInputWhenTheStoredOneIsGoneAndActsOnce)
{
    setPorts ({ "Keys", "Clock" }, {});
    loadEdit ("<EDIT><TEMPOTRACK/><TRANSPORT midiTimecodeSourceDevice='midiin_vanished'/></EDIT>");
    auto transport = edit->state.getChildWithName ("TRANSPORT");

    edit->setMidiTimecodeSourceEnabled (true);
    EXPECT_TRUE (edit->midiTimecodeEnabled.get());
    EXPECT_EQ (transport.getProperty ("midiTimecodeSourceDevice").toString(), input (0).getDeviceID());
    EXPECT_EQ (inputFlags(), "T|");
    EXPECT_TRUE (warningUI->warnings.isEmpty());

    // The second time does nothing, even though the choice changed meanwhile.
    transport.setProperty ("midiTimecodeSourceDevice", input (1).getDeviceID(), nullptr);
    edit->setMidiTimecodeSourceEnabled (true);
    EXPECT_EQ (inputFlags(), "T|");

    edit->updateMidiTimecodeDevices();
    EXPECT_EQ (inputFlags(), "|T") << "only the chosen input accepts timecode";

    edit->setMidiTimecodeSourceEnabled (false);
    EXPECT_EQ (inputFlags(), "|");
}

TEST_F (MidiTimecodeTests, WithoutAnyMidiInputTheUserIsWarned)
{
    setPorts ({}, {});
    loadEdit ("<EDIT><TEMPOTRACK/></EDIT>");

    edit->setMidiTimecodeSourceEnabled (true);
    EXPECT_TRUE (edit->midiTimecodeEnabled.get());
    EXPECT_EQ (warningUI->warnings, juce::StringArray { "No MIDI input was selected to be the timecode source" });
    EXPECT_EQ (edit->getTimecodeSourceDevice(), nullptr);
}

TEST_F (MidiTimecodeTests, SourcesAndDestinationSetTheDeviceFlagsAndAskForARebuild)
{
    setPorts ({ "Keys", "Clock" }, { "Tape", "Sync", "Tape" });
    loadEdit ("<EDIT><TEMPOTRACK/><TRANSPORT midiTimecodeIgnoringHours='1' midiMachineControlDestDevice='Tape-out'/></EDIT>");
    const auto rebuildsBefore = rebuildRequestsAfterLoad();
    auto transport = edit->state.getChildWithName ("TRANSPORT");

    edit->setMidiMachineControlSourceDevice (engine->getDeviceManager().getMidiInDevice (1));
    EXPECT_EQ (transport.getProperty ("midiMachineControlSourceDevice").toString(), input (1).getDeviceID());
    EXPECT_EQ (inputFlags(), "H|MH");
    EXPECT_GT (rebuildRequestsAfterLoad(), rebuildsBefore);

    // Setting none removes the property.
    edit->setMidiMachineControlSourceDevice (nullptr);
    EXPECT_FALSE (transport.hasProperty ("midiMachineControlSourceDevice"));
    EXPECT_EQ (inputFlags(), "H|H");

    edit->setTimecodeSourceDevice (engine->getDeviceManager().getMidiInDevice (1));
    edit->setTimecodeSourceDevice (nullptr);
    EXPECT_FALSE (transport.hasProperty ("midiTimecodeSourceDevice"));
    EXPECT_EQ (edit->midiTimecodeSourceDevice.get(), "");

    // Two outputs share the identifying text: the last one is the destination, yet both send.
    const auto outputs = engine->getDeviceManager().getMidiOutDevices();
    ASSERT_EQ (outputs.size(), 3u);
    EXPECT_EQ (edit->getMidiMachineControlDestDevice(), outputs[2]);
    EXPECT_TRUE (outputs[0]->sendsMachineControl.load());
    EXPECT_FALSE (outputs[1]->sendsMachineControl.load());
    EXPECT_TRUE (outputs[2]->sendsMachineControl.load());
    EXPECT_EQ (outputs[1]->getMachineControlSourceEdit(), edit.get()) << "enabled outputs follow the edit";

    transport.setProperty ("midiMachineControlDestDevice", "Nothing-out", nullptr);
    EXPECT_EQ (edit->getMidiMachineControlDestDevice(), nullptr);
}

TEST_F (MidiTimecodeTests, ARescanKeepsTheDevicesOfPortsThatStayed)
{
    setPorts ({ "Keys", "Clock" }, { "Tape" });
    auto keys = engine->getDeviceManager().getMidiInDevice (0);
    auto tape = engine->getDeviceManager().getMidiOutDevice (0);

    setPorts ({ "Clock", "Keys" }, {});
    EXPECT_EQ (engine->getDeviceManager().getMidiInDevice (1), keys);
    EXPECT_EQ (engine->getDeviceManager().findMidiInputDeviceForID (keys->getDeviceID()), keys);
    EXPECT_EQ (engine->getDeviceManager().getNumMidiOutDevices(), 0);
    EXPECT_EQ (tape.use_count(), 1) << "the list let go of the vanished port's device";
}
