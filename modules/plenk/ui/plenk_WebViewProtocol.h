#pragma once

// The web view's protocol with its pages, free of any browser: the virtual origin
// and the answers to resource requests, the script-binding messages, and the checks
// that keep pages to the root origin.

#include <plenk/ui/plenk_WebView.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenk::ui::webview
{
    /** The root URL used when no override is given. */
    inline constexpr const char* defaultRootURL = "plenk://webview.localhost/";

    /** The name under which pages post binding messages to the view. */
    inline constexpr const char* bindingMessageHandlerName = "plenkBinding";

    //==============================================================================
    /** The override with a '/' appended when it does not end in one, or the default. */
    std::string makeRootURL (std::string_view rootURLOverride);

    /** The scheme of an absolute URL in lower case, or empty when it has none. */
    std::string getScheme (std::string_view url);

    /** "scheme://host[:port]" of an absolute hierarchical URL (scheme and host in lower
        case), or empty when it has none.
    */
    std::string getOrigin (std::string_view url);

    /** Whether the view can serve resources under this root URL: it has an origin, and
        its scheme is not one that the browser handles itself (http, https, file ...).
    */
    bool canServeRootURL (std::string_view rootURL);

    /** The path of a request under the root URL: the URI from position (length of the
        root URL - 1) on, which keeps the leading '/'. Nothing when the URI is not under
        the root URL.
    */
    std::optional<std::string> getResourcePath (std::string_view requestURI, std::string_view rootURL);

    //==============================================================================
    /** The answer to a resource request. */
    struct ResourceResponse
    {
        int statusCode = 0;
        std::string reasonPhrase;
        std::string mimeType;

        /** "Name: value" lines joined by line feeds. */
        std::string headers;

        std::vector<uint8_t> body;
    };

    /** A served resource answers 200 "OK" with exactly the headers Content-Type,
        Cache-Control: no-store, Access-Control-Allow-Origin (the root origin) and, with
        an override, User-Agent. No resource answers 404 "Not Found" with no headers.
    */
    ResourceResponse makeResourceResponse (std::optional<WebView::Options::Resource> resource,
                                           std::string_view userAgentOverride,
                                           std::string_view rootOrigin);

    //==============================================================================
    /** Whether a frame may show this URI: one of the root origin, or an empty document
        ("about:blank", "about:srcdoc"), which takes the origin of the page that made it.
    */
    bool isNavigationAllowed (std::string_view uri, std::string_view rootOrigin);

    /** Whether a binding message from a page showing this URI is accepted. */
    bool acceptsMessagesFrom (std::string_view pageURI, std::string_view rootOrigin);

    enum class PermissionDecision
    {
        allow,
        deny,
        browserDefault
    };

    /** Pages of other origins get no permissions; the root origin may read the
        clipboard, and other requests of it get the browser's default handling.
    */
    PermissionDecision decidePermission (bool isClipboardRead, std::string_view pageURI, std::string_view rootOrigin);

    //==============================================================================
    /** Whether a name can be bound: a plain script identifier. */
    bool isValidBindingName (std::string_view functionName);

    /** The script that defines a bound function in a page: the template with every
        "FUNCTION_NAME" replaced by the name and every "INVOKE_BINDING" by the function
        that posts a message to the view.
    */
    std::string createBindingScript (std::string_view functionName, std::string_view invokeBinding);

    /** The binding script for this view's message handler. */
    std::string createBindingScript (std::string_view functionName);

    /** Handles a binding message: finds the function by its "fn", calls it with
        "params" and hands `answer` the script that resolves the page's promise with the
        compact JSON of the result, or rejects it when the function throws. Messages
        with no or a 0 "id", of an unknown function, or that are not objects of that
        form are ignored.
    */
    void dispatchBindingCall (std::string_view message,
                              const std::function<WebView::CallbackFunction (std::string_view functionName)>& findFunction,
                              const std::function<void (const std::string& script)>& answer);

    //==============================================================================
    /** A script wrapped so that the browser hands back its result as JSON text (or
        nothing for an undefined result).
    */
    std::string wrapScriptForResult (std::string_view script);

    /** A script's outcome: the error text, and the result read from its JSON text; a
        text that cannot be read gives the reader's message and a void value.
    */
    struct ScriptResult
    {
        std::string error;
        value::Value result;
    };

    ScriptResult readScriptResult (std::string error, const std::optional<std::string>& resultJSON);
} // namespace plenk::ui::webview
