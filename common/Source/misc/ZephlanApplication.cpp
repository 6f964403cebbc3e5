#include "ZephlanApplication.h"
#include "../ui/mainwindow/MainWindow.h"

ZephlanApplication::ZephlanApplication() = default;
ZephlanApplication::~ZephlanApplication() = default;

const juce::String ZephlanApplication::getApplicationName()     { return "Zephlan"; }
const juce::String ZephlanApplication::getApplicationVersion()  { return ZEPHLAN_VERSION_STRING; }
bool ZephlanApplication::moreThanOneInstanceAllowed()           { return true; }

void ZephlanApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
    juce::Logger::writeToLog ("Main window opened");
}

void ZephlanApplication::shutdown()
{
    mainWindow.reset();
    juce::Logger::writeToLog ("Finished shutdown");
}

void ZephlanApplication::systemRequestedQuit()
{
    quit();
}

void ZephlanApplication::anotherInstanceStarted (const juce::String&)
{
}
