#pragma once

// The browser behind plenk::ui::WebView: a WebKitGTK view inside a GtkPlug, driven
// from a GTK thread of its own. Internal to the web view.

#include <plenk/ui/plenk_WebViewProtocol.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plenk::ui::webview
{
    /** How a browser is set up. */
    struct BrowserSetup
    {
        std::string rootURL, rootOrigin;
        std::string userAgent;
        std::string dataFolder, cacheFolder;
        bool enableDevTools = false;
        bool clearBackground = false;
        bool loadRootURL = false;
    };

    /** What the browser reports. Every call arrives on the message thread, and none
        once the browser has been destroyed.
    */
    class BrowserListener
    {
    public:
        virtual ~BrowserListener() = default;

        /** The browser is set up (and loading the root URL when asked to). */
        virtual void browserReady() = 0;

        /** A page asks for the resource at this path under the root URL; answer it with
            Browser::answerResourceRequest.
        */
        virtual void resourceRequested (uint64_t requestID, const std::string& path) = 0;

        /** A page of the root origin posted a binding message. */
        virtual void bindingMessageReceived (const std::string& message) = 0;

        /** A script run with a non-zero id finished: its error text (empty when it ran)
            and its result as JSON text, when it had one.
        */
        virtual void scriptFinished (uint64_t scriptID, const std::string& error, const std::optional<std::string>& resultJSON) = 0;
    };

    /** A browser. Make, use and destroy it on the message thread. */
    class Browser
    {
    public:
        /** Starts a browser; nullptr when the GUI toolkit or the browser cannot start. */
        static std::unique_ptr<Browser> create (const BrowserSetup& setup, BrowserListener& listener);

        /** Tears the browser down; pending requests fail and pending scripts are
            forgotten. The listener hears nothing more.
        */
        ~Browser();

        /** The X11 window of the plug that holds the browser. */
        unsigned long getWindowID() const noexcept { return windowID; }

        void loadURL (const std::string& url);

        /** Runs a script; with an id other than 0, its outcome reaches scriptFinished. */
        void runScript (const std::string& script, uint64_t scriptID);

        /** Adds a script that runs at the start of every page of the top frame. */
        void addUserScript (const std::string& script);

        /** Answers a resource request; nothing makes the request fail. */
        void answerResourceRequest (uint64_t requestID, std::optional<ResourceResponse> response);

        struct Link;

    private:
        Browser (std::shared_ptr<Link>, unsigned long windowID);

        std::shared_ptr<Link> link;
        unsigned long windowID = 0;
    };
} // namespace plenk::ui::webview
