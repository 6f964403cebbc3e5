#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_GrooveTemplate.h>
#include <ostrel_engine/model/edit/ostrel_GrooveTemplateManager.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <zephlan_test_support/MessageLoop.h>

#include <vector>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::BeatPosition;

namespace
{
    GrooveTemplate fromXml (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        return GrooveTemplate (xml.get());
    }

    GrooveTemplate makeTemplate (const juce::String& name, int notes, int perBeat, std::vector<float> shifts, bool parameterized = false)
    {
        GrooveTemplate t;
        t.name = name;
        t.numberOfNotes = notes;
        t.notesPerBeat = perBeat;
        t.parameterized = parameterized;

        for (auto s : shifts)
            t.latenesses.add (s);

        return t;
    }

    std::vector<float> shiftsOf (const GrooveTemplate& t)
    {
        return { t.latenesses.begin(), t.latenesses.end() };
    }

    double apply (const GrooveTemplate& t, double beat, float strength)
    {
        return t.applyToBeat (BeatPosition::fromBeats (beat), strength).inBeats();
    }
} // namespace

//==============================================================================
TEST (GrooveTemplateTests, ReadsItsElementWithDefaultsForWhatIsMissing)
{
    auto plain = fromXml ("<groovetemplate/>");
    EXPECT_EQ (plain.name, "Unnamed");
    EXPECT_EQ (plain.numberOfNotes, 16);
    EXPECT_EQ (plain.notesPerBeat, 2);
    EXPECT_FALSE (plain.parameterized);
    EXPECT_TRUE (plain.latenesses.isEmpty());

    auto other = fromXml ("<GROOVE name='x' numberOfNotes='4'><SHIFT delta='0.5'/></GROOVE>");
    EXPECT_EQ (other.name, "Unnamed") << "another tag leaves the defaults";
    EXPECT_EQ (other.numberOfNotes, 16);
    EXPECT_TRUE (other.latenesses.isEmpty());
    EXPECT_EQ (GrooveTemplate (nullptr).numberOfNotes, 16);

    auto full = fromXml ("<GROOVETEMPLATE name='Mine' numberOfNotes='4' notesPerBeat='1' parameterized='true'>"
                         "<SHIFT delta='0.25'/><NOTE delta='9'/><SHIFT/><SHIFT delta='-0.5'/></GROOVETEMPLATE>");
    EXPECT_EQ (full.name, "Mine");
    EXPECT_EQ (full.numberOfNotes, 4);
    EXPECT_EQ (full.notesPerBeat, 1);
    EXPECT_TRUE (full.parameterized);
    EXPECT_EQ (shiftsOf (full), (std::vector<float> { 0.25f, 0.0f, -0.5f }));

    for (auto [text, expected] : { std::pair { "1", true }, std::pair { "TRUE", true }, std::pair { "0", false }, std::pair { "yes", false }, std::pair { "false", false } })
        EXPECT_EQ (fromXml (juce::String ("<GROOVETEMPLATE parameterized='") + text + "'/>").parameterized, expected) << text;
}

TEST (GrooveTemplateTests, WritesShiftsUpToTheLastNonZeroStep)
{
    auto t = makeTemplate ("Groove", 8, 4, { 0.0f, 0.1234f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f }, true);
    auto xml = t.createXml();

    EXPECT_EQ (xml->getTagName(), "GROOVETEMPLATE");
    EXPECT_EQ (xml->getAttributeName (0), "name");
    EXPECT_EQ (xml->getAttributeName (1), "numberOfNotes");
    EXPECT_EQ (xml->getAttributeName (2), "notesPerBeat");
    EXPECT_EQ (xml->getAttributeName (3), "parameterized");
    EXPECT_EQ (xml->getStringAttribute ("parameterized"), "1");

    juce::StringArray deltas;

    for (auto* shift : xml->getChildWithTagNameIterator ("SHIFT"))
        deltas.add (shift->getStringAttribute ("delta"));

    EXPECT_EQ (deltas.joinIntoString (" "), "0.0 0.123 0.0 -0.5") << "the ninth step lies past the pattern";

    auto readBack = GrooveTemplate (xml.get());
    EXPECT_EQ (readBack.name, "Groove");
    EXPECT_EQ (readBack.numberOfNotes, 8);
    EXPECT_EQ (shiftsOf (readBack), (std::vector<float> { 0.0f, 0.123f, 0.0f, -0.5f }));

    auto none = makeTemplate ("Straight", 4, 2, { 0.0f, 0.0f }).createXml();
    EXPECT_EQ (none->getNumChildElements(), 0);
    EXPECT_EQ (none->getStringAttribute ("parameterized"), "0");
}

TEST (GrooveTemplateTests, LatenessesAreStoredPerStepWithinPlusMinusOne)
{
    auto t = makeTemplate ("t", 8, 2, {});
    t.setLatenessProportion (2, 0.4f, 0.5f);
    EXPECT_EQ (shiftsOf (t), (std::vector<float> { 0.0f, 0.0f, 0.4f })) << "a plain template ignores the strength";

    t.setLatenessProportion (0, -3.0f, 1.0f);
    t.setLatenessProportion (-1, 0.5f, 1.0f);
    EXPECT_EQ (shiftsOf (t), (std::vector<float> { -1.0f, 0.0f, 0.4f }));

    t.parameterized = true;
    t.setLatenessProportion (3, 0.4f, 0.5f);
    t.setLatenessProportion (1, 0.4f, 0.25f);
    t.setLatenessProportion (2, 0.4f, 0.0f);
    EXPECT_EQ (shiftsOf (t), (std::vector<float> { -1.0f, 1.0f, 0.4f, 0.8f }));
}

TEST (GrooveTemplateTests, AppliesHalfStepShiftsSpreadLinearlyBetweenGridPoints)
{
    auto swing8 = makeTemplate ("Basic 8th Swing", 2, 2, { 0.0f, 0.66f }, true);
    EXPECT_NEAR (apply (swing8, 0.5, 1.0f), 0.665, 1e-6);
    EXPECT_NEAR (apply (swing8, 0.5, 0.5f), 0.5825, 1e-6);
    EXPECT_NEAR (apply (swing8, 1.0, 1.0f), 1.0, 1e-9) << "the on-beat stays";
    EXPECT_NEAR (apply (swing8, 0.25, 1.0f), 0.25 * 0.665 / 0.5, 1e-6) << "half way to the moved off-beat";
    EXPECT_NEAR (apply (swing8, 10.5, 1.0f), 10.665, 1e-6) << "the pattern repeats";

    auto plain = makeTemplate ("plain", 2, 2, { 0.0f, 0.66f });
    EXPECT_NEAR (apply (plain, 0.5, 0.5f), 0.665, 1e-6) << "full shifts whatever the strength";

    // Below 0 the step indexes come out negative and count as unshifted.
    auto shifted = makeTemplate ("s", 2, 1, { 0.5f, 0.5f });
    EXPECT_NEAR (apply (shifted, -1.0, 1.0f), -1.0, 1e-9);
    EXPECT_NEAR (apply (shifted, 0.0, 1.0f), 0.25, 1e-9);

    for (auto [notes, perBeat] : { std::pair { 0, 2 }, std::pair { 2, 0 }, std::pair { -4, 2 } })
        EXPECT_EQ (apply (makeTemplate ("bad", notes, perBeat, { 0.5f }), 0.5, 1.0f), 0.5) << notes << " " << perBeat;
}

//==============================================================================
namespace
{
    class GrooveTemplateManagerTests : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
        }

        void TearDown() override
        {
            edit.reset();
            engine.reset();
            EngineFixture::TearDown();
        }

        GrooveTemplateManager& manager() { return engine->getGrooveTemplateManager(); }

        juce::StringArray activeNames()
        {
            juce::StringArray names;

            for (int i = 0; i < manager().getNumTemplates(); ++i)
                names.add (manager().getTemplate (i)->name);

            return names;
        }

        std::unique_ptr<juce::XmlElement> storedTemplates()
        {
            return engine->getPropertyStorage().getXmlProperty (SettingID::GrooveTemplates);
        }

        /** Stores the templates in the settings of a new engine. */
        void restartWithStoredTemplates (const juce::String& xml)
        {
            engine.reset();
            TestPropertyStorage (temp.file ("prefs")).setXmlProperty (SettingID::GrooveTemplates, *juce::parseXML (xml));
            engine = makeEngine();
        }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
    };
} // namespace

TEST_F (GrooveTemplateManagerTests, StartsFromTheBuiltInSets)
{
    auto names = activeNames();
    ASSERT_EQ (names.size(), 176) << "only the plain set while parameterised templates are not in use";
    EXPECT_EQ (names[0], "slightly random");
    EXPECT_EQ (names[1], "more random");
    EXPECT_EQ (names[2], "Swing 1/4 05%");
    EXPECT_EQ (names[20], "Swing 1/4 95%");
    EXPECT_EQ (names[21], "PushSwing 1/4 05%");
    EXPECT_EQ (names[59], "PushSnare 1/4 05%");
    EXPECT_EQ (names[79], "Swing 1/2 05%");
    EXPECT_EQ (names[156], "SlowFast 05%");
    EXPECT_EQ (names[175], "FastSlow2 25%");
    EXPECT_EQ (storedTemplates(), nullptr) << "nothing is saved";

    auto shifts = [this] (const char* name)
    {
        auto* t = manager().getTemplateByName (name);
        return t != nullptr ? shiftsOf (*t) : std::vector<float> {};
    };

    EXPECT_EQ (shifts ("slightly random")[3], 0.039f);
    EXPECT_EQ (shifts ("more random")[0], 0.145f);
    EXPECT_EQ (shifts ("Swing 1/4 05%"), (std::vector<float> { 0.0f, 0.052f }));
    EXPECT_EQ (shifts ("Swing 1/2 50%"), (std::vector<float> { 0.0f, 0.506f }));
    EXPECT_EQ (shifts ("Swing 1/4 95%"), (std::vector<float> { 0.0f, 0.959f }));
    EXPECT_EQ (shifts ("PushSwing 1/4 50%"), (std::vector<float> { 0.0f, 0.5f, 0.0f, 0.5f, -0.182f, 0.5f, 0.0f, 0.5f }));
    EXPECT_EQ (shifts ("PullSwing 1/2 95%")[4], 0.272f);
    EXPECT_EQ (shifts ("PushSwing 1/2 05%")[4], -0.032f);
    EXPECT_EQ (shifts ("PushSnare 1/2 50%"), (std::vector<float> { 0.0f, 0.0f, 0.0f, 0.0f, -0.5f }));
    EXPECT_EQ (shifts ("PullSnare 1/4 05%")[4], 0.052f);
    EXPECT_EQ (shifts ("SlowFast 10%"), (std::vector<float> { 0.0f, 0.05f, 0.1f, 0.05f }));
    EXPECT_EQ (shifts ("FastSlow2 10%"), (std::vector<float> { 0.0f, -0.025f, -0.05f, -0.075f, -0.1f, -0.075f, -0.05f, -0.025f }));
    EXPECT_EQ (manager().getTemplateByName ("Swing 1/4 50%")->notesPerBeat, 4);
    EXPECT_EQ (manager().getTemplateByName ("Swing 1/2 50%")->notesPerBeat, 2);
    EXPECT_EQ (manager().getTemplateByName ("SlowFast2 25%")->numberOfNotes, 8);

    EXPECT_EQ (manager().getTemplateByName ("Basic 8th Swing"), nullptr) << "parameterised templates are not offered";

    manager().updateActiveTemplates (true);
    names = activeNames();
    ASSERT_EQ (names.size(), 199);
    EXPECT_EQ (names[176], "New Slightly Random");
    EXPECT_EQ (names[177], "new more random");
    EXPECT_EQ (names[178], "Swing 1/4");
    EXPECT_EQ (names[192], "PullSnare 1/1");
    EXPECT_EQ (names[196], "Fast Slow 2");
    EXPECT_EQ (names[197], "Basic 8th Swing");
    EXPECT_EQ (names[198], "Basic 16th Swing");
    EXPECT_EQ (shifts ("PushSwing 1/1"), (std::vector<float> { 0.0f, 1.0f, 0.0f, 1.0f, -0.5f, 1.0f, 0.0f, 1.0f }));
    EXPECT_EQ (shifts ("Slow Fast 2"), (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f }));
    EXPECT_EQ (manager().getTemplateByName ("Basic 16th Swing")->notesPerBeat, 4);
    EXPECT_TRUE (manager().getTemplateByName ("Swing 1/1")->parameterized);
}

TEST_F (GrooveTemplateManagerTests, StoredTemplatesReplaceThePlainSet)
{
    restartWithStoredTemplates ("<grooveTemplates>"
                                "<GROOVETEMPLATE name='Mine'><SHIFT delta='0.2'/></GROOVETEMPLATE>"
                                "<GROOVETEMPLATE name='Basic 8th Swing' parameterized='0'/>"
                                "</grooveTemplates>");

    EXPECT_EQ (activeNames(), (juce::StringArray { "Mine", "Basic 8th Swing" }));

    // Without a stored parameterised template the built-in ones are added; a Basic swing only
    // when no template has its name.
    manager().updateActiveTemplates (true);
    auto names = activeNames();
    ASSERT_EQ (names.size(), 2 + 21 + 1);
    EXPECT_EQ (names[2], "New Slightly Random");
    EXPECT_EQ (names[23], "Basic 16th Swing");

    restartWithStoredTemplates ("<GROOVETEMPLATES><GROOVETEMPLATE name='P' parameterized='1'/></GROOVETEMPLATES>");
    manager().updateActiveTemplates (true);
    EXPECT_EQ (activeNames(), (juce::StringArray { "P", "Basic 8th Swing", "Basic 16th Swing" }));
}

TEST_F (GrooveTemplateManagerTests, UpdatedTemplatesGetUniqueNamesAndAreSaved)
{
    restartWithStoredTemplates ("<GROOVETEMPLATES><GROOVETEMPLATE name='Swing'/><GROOVETEMPLATE name='Mix (a1)'/>"
                                "<GROOVETEMPLATE name='Basic 8th Swing' parameterized='1'/><GROOVETEMPLATE name='Basic 16th Swing' parameterized='1'/>"
                                "<GROOVETEMPLATE name='Other'/></GROOVETEMPLATES>");
    auto& m = manager();
    ASSERT_EQ (m.getNumTemplates(), 3);

    struct Case
    {
        juce::String given, stored;
    };

    for (auto& c : { Case { "Swing", "Swing (2)" },
                     Case { "Swing (2)", "Swing (3)" },
                     Case { "  Swing (2)  ", "Swing (4)" },
                     Case { "Mix (a1)", "Mix (a1) (2)" },
                     Case { "(7)", "(7)" },
                     Case { "(7)", "(7) (2)" },
                     Case { "", "Unnamed" },
                     Case { "   ", "Unnamed (2)" },
                     Case { juce::String::repeatedString ("x", 40), juce::String::repeatedString ("x", 32) } })
    {
        m.updateTemplate (-1, makeTemplate (c.given, 2, 2, { 0.0f, 0.3f }, true));
        EXPECT_EQ (m.getTemplate (m.getNumTemplates() - 1)->name, c.stored) << c.given;
        EXPECT_FALSE (m.getTemplate (m.getNumTemplates() - 1)->parameterized) << "takes the manager's choice";
    }

    // Replacing keeps the position; the old template does not count as a clash.
    m.updateTemplate (0, makeTemplate ("Swing", 4, 2, { 0.0f, 0.5f }));
    EXPECT_EQ (m.getTemplate (0)->name, "Swing");
    EXPECT_EQ (m.getTemplate (0)->numberOfNotes, 4);

    m.updateTemplate (1, makeTemplate ("Other", 2, 2, {}));
    EXPECT_EQ (m.getTemplate (1)->name, "Other (2)");

    auto stored = storedTemplates();
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getTagName(), "GROOVETEMPLATES");
    EXPECT_EQ (stored->getNumChildElements(), 5 + 9) << "every known template, the parameterised ones too";
    EXPECT_EQ (stored->getChildElement (1)->getStringAttribute ("name"), "Other (2)");
}

TEST_F (GrooveTemplateManagerTests, EditingStopsPlayingTransportsAndRestartsPlayback)
{
    edit = Edit::createEdit (*engine, Edit::forEditing);
    zephlan::test::runMessageLoopFor (10);
    auto& transport = edit->getTransport();
    transport.transportState->playing = true;
    edit->restartPlaybackPending = false;

    auto& m = manager();
    const int before = m.getNumTemplates();
    m.deleteTemplate (before + 10);
    EXPECT_EQ (m.getNumTemplates(), before) << "nothing to delete";
    EXPECT_NE (storedTemplates(), nullptr) << "saved all the same";
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_TRUE (edit->restartPlaybackPending.exchange (false));

    const auto second = m.getTemplate (1)->name;
    m.deleteTemplate (0);
    EXPECT_EQ (m.getTemplate (0)->name, second);
    EXPECT_EQ (storedTemplates()->getChildElement (0)->getStringAttribute ("name"), second);

    transport.transportState->playing = true;
    m.updateTemplate (0, makeTemplate ("Renamed", 2, 2, {}));
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_TRUE (edit->restartPlaybackPending.load());
}

TEST_F (GrooveTemplateManagerTests, AppliesInEditTimeThroughTheTempo)
{
    edit = Edit::createEdit (*engine, Edit::forEditing);
    auto swing8 = makeTemplate ("Basic 8th Swing", 2, 2, { 0.0f, 0.66f }, true);

    // 120 beats per minute: the off-beat eighth at 0.25 s moves to 0.665 beats.
    const auto moved = swing8.applyToEditTime (ostrel::core::TimePosition::fromSeconds (0.25), 1.0f, *edit);
    EXPECT_NEAR (moved.inSeconds(), 0.3325, 1e-6);
}
