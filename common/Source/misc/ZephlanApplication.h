#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindow;

/** The application object: created by the GUI framework on the message thread,
    it opens the main window in `initialise` and closes it in `shutdown`. */
class ZephlanApplication  : public juce::JUCEApplication
{
public:
    ZephlanApplication();
    ~ZephlanApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    MainWindow* getMainWindow() const noexcept      { return mainWindow.get(); }

private:
    std::unique_ptr<MainWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephlanApplication)
};
