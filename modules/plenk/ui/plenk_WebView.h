#pragma once

// A web view that shows pages whose resources the program serves itself, runs
// scripts with typed results and lets page scripts call bound native functions.

#include <plenk/value/plenk_Value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juce
{
    class Component;
}

namespace plenk::ui
{
    /** A browser view whose pages come from a virtual origin that the program serves
        itself (no web server, no files).

        Every resource under the root URL is answered by the resource provider. Pages may
        only show content of that origin: navigation anywhere else is refused, messages
        from pages of other origins are ignored and other origins get no permissions.

        Use it on the message thread: every callback (onReady, the resource provider,
        script completions and bound functions) is called there too. The browser itself
        runs on a thread of its own; its window is shown by the component that
        createJUCEWebViewHolder makes.
    */
    class WebView
    {
    public:
        struct Options
        {
            struct Resource
            {
                std::vector<uint8_t> bytes;
                std::string mimeType;
            };

            /** Lets the user open the browser's developer tools. */
            bool enableDevTools = false;

            /** When not empty: the browser's user agent, and a header of every resource. */
            std::string userAgentOverride;

            /** Called once, when the browser is ready. */
            std::function<void (WebView&)> onReady;

            /** Answers a request for the path under the root URL (which starts with '/');
                nothing gives "404 Not Found".
            */
            std::function<std::optional<Resource> (const std::string& path)> resourceProvider;

            /** The origin under which resources are served, with a scheme the browser
                does not handle itself; empty means "plenk://webview.localhost/".
            */
            std::string rootURLOverride;

            /** Makes the browser's default background fully transparent. */
            bool clearBackground = false;
        };

        /** Called with a script's error text (empty when it ran) and its result. */
        using CompletionHandler = std::function<void (const std::string& error, const value::ValueView& result)>;

        /** A bound function: takes the call's arguments as an array and returns the
            value with which the page's promise resolves; throwing rejects it.
        */
        using CallbackFunction = std::function<value::Value (const value::ValueView& args)>;

        /** Starts the browser. When that fails every later operation returns false. */
        explicit WebView (Options options);
        ~WebView();

        WebView (const WebView&) = delete;
        WebView& operator= (const WebView&) = delete;

        /** Opens a URL of the root origin; an empty URL means the root URL. False before
            the view is ready, after a failed start and for a URL of another origin.
        */
        bool navigate (const std::string& url);

        /** Runs a script in the current page. The completion, when given, receives its
            result decoded from JSON. True when the script was handed to the browser.
        */
        bool runScript (const std::string& script, CompletionHandler completion = {});

        /** Makes `functionName` callable from page scripts, in the current page and in
            every page loaded later; it returns a promise. The name must be a plain script
            identifier. True when the binding is installed.
        */
        bool bind (const std::string& functionName, CallbackFunction callback);

        /** Handles one binding message from the page: the JSON text of an object with
            "id", "fn" and "params". Calls the function and answers the page's promise.
        */
        void dispatchBindingCall (std::string_view message);

        /** The X11 window that shows the browser, or 0 when it failed to start. */
        unsigned long getWindowHandle() const;

        /** The root URL, ending in '/' (empty when the view failed to start). */
        std::string getRootURL() const;

        struct Pimpl;

    private:
        std::unique_ptr<Pimpl> pimpl;
        std::map<std::string, CallbackFunction, std::less<>> bindings;
    };

    /** A component that shows the view's window (nothing when the view failed to
        start). It detaches the window before it goes; destroy it before the view.
    */
    std::unique_ptr<juce::Component> createJUCEWebViewHolder (WebView& view);

    /** The MIME type for a file name or URL path, by its extension (case-insensitive),
        or `defaultMimeType` for an unknown or missing one. For a name with a query, the
        part before the last '?' is looked up, with "application/text" as its default.
    */
    std::string mimeTypeForFileName (std::string_view fileName, std::string_view defaultMimeType = "application/text");
} // namespace plenk::ui
