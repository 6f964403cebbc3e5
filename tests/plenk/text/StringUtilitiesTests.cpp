#include <plenk/text/plenk_StringUtilities.h>

#include <gtest/gtest.h>

TEST (StringUtilitiesTests, TrimRemovesSpacesAndControlWhitespaceOnly)
{
    struct Case
    {
        std::string text, both, start, end;
    };

    const Case cases[] = {
        { "", "", "", "" },
        { " \t\n\v\f\r ", "", "", "" },
        { "word", "word", "word", "word" },
        { " \t two  words \r\n", "two  words", "two  words \r\n", " \t two  words" },
        // Only space and 9 to 13 count: other control characters and non-ASCII spaces stay.
        { "\x08x\x0e", "\x08x\x0e", "\x08x\x0e", "\x08x\x0e" },
        { "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (plenk::trim (c.text), c.both) << '"' << c.text << '"';
        EXPECT_EQ (plenk::trimStart (c.text), c.start) << '"' << c.text << '"';
        EXPECT_EQ (plenk::trimEnd (c.text), c.end) << '"' << c.text << '"';
    }
}
