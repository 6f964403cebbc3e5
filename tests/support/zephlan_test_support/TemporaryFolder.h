#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace zephlan::test
{
    /** A uniquely named folder under the system's temporary folder, deleted with
        everything in it when the object goes. */
    class TemporaryFolder
    {
    public:
        TemporaryFolder();
        ~TemporaryFolder();

        const juce::File& getFolder() const noexcept    { return folder; }

        /** A file (not created) of the given name inside the folder. */
        juce::File file (const juce::String& name) const  { return folder.getChildFile (name); }

    private:
        juce::File folder;

        JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
    };

    /** Fixture that gives every test a fresh temporary folder. */
    class TemporaryFolderFixture  : public ::testing::Test
    {
    protected:
        TemporaryFolder temp;

        juce::File file (const juce::String& name) const  { return temp.file (name); }
    };
}
