#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's top-level window. Closing it asks the application to quit. */
class MainWindow  : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& title);
    ~MainWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
