#include "plenk_WebViewProtocol.h"

#include <plenk/json/plenk_JSON.h>
#include <plenk/text/plenk_StringUtilities.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace plenk::ui
{
    namespace
    {
        char toLower (char c) noexcept
        {
            return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
        }

        std::string toLower (std::string_view text)
        {
            std::string result (text);

            for (auto& c : result)
                c = toLower (c);

            return result;
        }

        bool equalsIgnoringCase (std::string_view a, std::string_view b) noexcept
        {
            return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y)
                                                       { return toLower (x) == toLower (y); });
        }

        void replaceAll (std::string& text, std::string_view target, std::string_view replacement)
        {
            for (auto pos = text.find (target); pos != std::string::npos; pos = text.find (target, pos + replacement.size()))
                text.replace (pos, target.size(), replacement);
        }

        struct ExtensionAndType
        {
            const char* extension;
            const char* mimeType;
        };

        constexpr ExtensionAndType mimeTypes[] {
            { "htm", "text/html" },
            { "html", "text/html" },
            { "php", "text/html" },
            { "css", "text/css" },
            { "txt", "text/plain" },
            { "md", "text/markdown" },
            { "js", "application/javascript" },
            { "wasm", "application/wasm" },
            { "json", "application/json" },
            { "xml", "application/xml" },
            { "wav", "audio/wav" },
            { "ogg", "audio/ogg" },
            { "flac", "audio/flac" },
            { "mid", "audio/mid" },
            { "mp3", "audio/mpeg" },
            { "mp4", "audio/mp4" },
            { "aif", "audio/x-aiff" },
            { "aiff", "audio/x-aiff" },
            { "flv", "video/x-flv" },
            { "png", "image/png" },
            { "jpe", "image/jpeg" },
            { "jpeg", "image/jpeg" },
            { "jpg", "image/jpeg" },
            { "gif", "image/gif" },
            { "bmp", "image/bmp" },
            { "tiff", "image/tiff" },
            { "tif", "image/tiff" },
            { "ico", "image/vnd.microsoft.icon" },
            { "svg", "image/svg+xml" },
            { "svgz", "image/svg+xml" },
            { "otf", "font/otf" },
            { "sfnt", "font/sfnt" },
            { "ttf", "font/ttf" },
            { "woff", "font/woff" },
            { "woff2", "font/woff2" },
        };
    } // namespace

    std::string mimeTypeForFileName (std::string_view fileName, std::string_view defaultMimeType)
    {
        if (const auto query = fileName.rfind ('?'); query != std::string_view::npos)
            return mimeTypeForFileName (fileName.substr (0, query), "application/text");

        if (const auto dot = fileName.rfind ('.'); dot != std::string_view::npos)
        {
            const auto extension = trim (toLower (fileName.substr (dot + 1)));

            for (const auto& entry : mimeTypes)
                if (extension == entry.extension)
                    return entry.mimeType;
        }

        return std::string (defaultMimeType);
    }
} // namespace plenk::ui

namespace plenk::ui::webview
{
    namespace
    {
        // Where the path starts in an absolute hierarchical URL ("scheme://authority"
        // before it), or npos.
        size_t findPathStart (std::string_view url, size_t& authorityStart) noexcept
        {
            if (url.empty() || ! ((url[0] >= 'a' && url[0] <= 'z') || (url[0] >= 'A' && url[0] <= 'Z')))
                return std::string_view::npos;

            size_t i = 1;

            while (i < url.size())
            {
                const auto c = url[i];

                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')
                    ++i;
                else
                    break;
            }

            if (url.substr (i, 3) != "://")
                return std::string_view::npos;

            authorityStart = i + 3;
            const auto end = url.find_first_of ("/?#", authorityStart);
            return end == std::string_view::npos ? url.size() : end;
        }

        bool isReservedScheme (std::string_view scheme)
        {
            for (auto* reserved : { "about", "blob", "data", "file", "ftp", "http", "https", "javascript", "ws", "wss" })
                if (scheme == reserved)
                    return true;

            return false;
        }

        // Header values lose any control characters, so that no value can add lines.
        std::string headerValue (std::string_view text)
        {
            std::string result;
            result.reserve (text.size());

            for (auto c : text)
                if (static_cast<unsigned char> (c) >= 0x20 && c != 0x7f)
                    result += c;

            return result;
        }

        constexpr const char* bindingTemplate = R"((function ()
{
    if (window._fnBindings === undefined)
        window._fnBindings = { messageID: 1 };

    window.FUNCTION_NAME = function (...args)
    {
        const bindings = window._fnBindings;
        const id = ++bindings.messageID;
        const promise = new Promise ((resolve, reject) => { bindings[id] = { resolve: resolve, reject: reject }; });

        const message = JSON.stringify ({ id: id, fn: "FUNCTION_NAME", params: args }, (key, value) => typeof value === "bigint" ? value.toString() : value);

        INVOKE_BINDING (message);
        return promise;
    };
}) ();
)";
    } // namespace

    std::string makeRootURL (std::string_view rootURLOverride)
    {
        if (rootURLOverride.empty())
            return defaultRootURL;

        std::string url (rootURLOverride);

        if (url.back() != '/')
            url += '/';

        return url;
    }

    std::string getScheme (std::string_view url)
    {
        size_t authorityStart = 0;

        if (findPathStart (url, authorityStart) == std::string_view::npos)
            return {};

        return toLower (url.substr (0, authorityStart - 3));
    }

    std::string getOrigin (std::string_view url)
    {
        size_t authorityStart = 0;
        const auto pathStart = findPathStart (url, authorityStart);

        if (pathStart == std::string_view::npos)
            return {};

        auto authority = url.substr (authorityStart, pathStart - authorityStart);

        if (const auto at = authority.rfind ('@'); at != std::string_view::npos)
            authority = authority.substr (at + 1);

        if (authority.empty() || authority.front() == ':')
            return {};

        return toLower (url.substr (0, authorityStart)) + toLower (authority);
    }

    bool canServeRootURL (std::string_view rootURL)
    {
        return ! getOrigin (rootURL).empty() && ! isReservedScheme (getScheme (rootURL));
    }

    std::optional<std::string> getResourcePath (std::string_view requestURI, std::string_view rootURL)
    {
        size_t authorityStart = 0;
        const auto pathStart = findPathStart (rootURL, authorityStart);

        if (pathStart == std::string_view::npos || rootURL.empty() || requestURI.size() < rootURL.size())
            return std::nullopt;

        // Scheme and host compare without regard to case, the path exactly.
        if (! equalsIgnoringCase (requestURI.substr (0, pathStart), rootURL.substr (0, pathStart)) || requestURI.substr (pathStart, rootURL.size() - pathStart) != rootURL.substr (pathStart))
            return std::nullopt;

        return std::string (requestURI.substr (rootURL.size() - 1));
    }

    ResourceResponse makeResourceResponse (std::optional<WebView::Options::Resource> resource,
                                           std::string_view userAgentOverride,
                                           std::string_view rootOrigin)
    {
        ResourceResponse response;

        if (! resource)
        {
            response.statusCode = 404;
            response.reasonPhrase = "Not Found";
            return response;
        }

        response.statusCode = 200;
        response.reasonPhrase = "OK";
        response.mimeType = headerValue (resource->mimeType);
        response.headers = "Content-Type: " + response.mimeType + "\nCache-Control: no-store" + "\nAccess-Control-Allow-Origin: " + headerValue (rootOrigin);

        if (! userAgentOverride.empty())
            response.headers += "\nUser-Agent: " + headerValue (userAgentOverride);

        response.body = std::move (resource->bytes);
        return response;
    }

    bool isNavigationAllowed (std::string_view uri, std::string_view rootOrigin)
    {
        if (uri == "about:blank" || uri == "about:srcdoc")
            return true;

        return acceptsMessagesFrom (uri, rootOrigin);
    }

    bool acceptsMessagesFrom (std::string_view pageURI, std::string_view rootOrigin)
    {
        return ! rootOrigin.empty() && getOrigin (pageURI) == rootOrigin;
    }

    PermissionDecision decidePermission (bool isClipboardRead, std::string_view pageURI, std::string_view rootOrigin)
    {
        if (! acceptsMessagesFrom (pageURI, rootOrigin))
            return PermissionDecision::deny;

        return isClipboardRead ? PermissionDecision::allow : PermissionDecision::browserDefault;
    }

    bool isValidBindingName (std::string_view functionName)
    {
        if (functionName.empty())
            return false;

        for (size_t i = 0; i < functionName.size(); ++i)
        {
            const auto c = functionName[i];
            const bool isLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';

            if (! (isLetter || (i > 0 && c >= '0' && c <= '9')))
                return false;
        }

        return true;
    }

    std::string createBindingScript (std::string_view functionName, std::string_view invokeBinding)
    {
        std::string script (bindingTemplate);
        replaceAll (script, "FUNCTION_NAME", functionName);
        replaceAll (script, "INVOKE_BINDING", invokeBinding);
        return script;
    }

    std::string createBindingScript (std::string_view functionName)
    {
        return createBindingScript (functionName, std::string ("window.webkit.messageHandlers.") + bindingMessageHandlerName + ".postMessage");
    }

    void dispatchBindingCall (std::string_view message,
                              const std::function<WebView::CallbackFunction (std::string_view functionName)>& findFunction,
                              const std::function<void (const std::string& script)>& answer)
    {
        value::Value call;
        std::string functionName;
        int64_t id = 0;

        try
        {
            call = json::parse (message);

            if (! call.isObject())
                return;

            functionName = std::string (call["fn"].readAsString());
            id = call["id"].getWithDefault<int64_t> (0);
        }
        catch (const std::exception&)
        {
            return;
        }

        if (id == 0)
            return;

        // A copy: the function may replace its own binding or close the view.
        auto function = findFunction (functionName);

        if (! function)
            return;

        const auto reference = "window._fnBindings[" + std::to_string (id) + "]";
        std::string script;

        try
        {
            const auto result = function (call["params"]);
            script = reference + ".resolve(" + json::toString (result, false) + "); delete " + reference + ";";
        }
        catch (...)
        {
            script = reference + ".reject(); delete " + reference + ";";
        }

        answer (script);
    }

    std::string wrapScriptForResult (std::string_view script)
    {
        // An indirect eval runs the script as global code, as the browser would, and
        // the page turns the result into JSON itself, keeping the order of members.
        return "JSON.stringify ((0, eval) (" + json::quoteString (script) + "))";
    }

    ScriptResult readScriptResult (std::string error, const std::optional<std::string>& resultJSON)
    {
        ScriptResult outcome { std::move (error), {} };

        if (resultJSON && ! resultJSON->empty())
        {
            try
            {
                outcome.result = json::parseValue (*resultJSON);
            }
            catch (const std::exception& e)
            {
                outcome.error = e.what();
                outcome.result = value::Value();
            }
        }

        return outcome;
    }
} // namespace plenk::ui::webview
