#include <plenk/json/plenk_JSON.h>
#include <plenk/ui/plenk_WebViewProtocol.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace plenk;
using namespace plenk::ui;

namespace
{
    WebView::Options::Resource resourceOf (std::string text, std::string mimeType)
    {
        return { std::vector<uint8_t> (text.begin(), text.end()), std::move (mimeType) };
    }
} // namespace

TEST (WebViewProtocolTests, RootURLsAndRequestPaths)
{
    EXPECT_EQ (webview::makeRootURL (""), "plenk://webview.localhost/");
    EXPECT_EQ (webview::makeRootURL ("app://host.localhost"), "app://host.localhost/");
    EXPECT_EQ (webview::makeRootURL ("app://host.localhost/ui/"), "app://host.localhost/ui/");

    struct Case
    {
        std::string uri, root;
        std::optional<std::string> path;
    };

    const Case cases[] = {
        { "plenk://webview.localhost/index.html", "plenk://webview.localhost/", "/index.html" },
        { "plenk://webview.localhost/", "plenk://webview.localhost/", "/" },
        { "plenk://webview.localhost/a/b.js?v=2", "plenk://webview.localhost/", "/a/b.js?v=2" },
        { "app://host.localhost/ui/page.html", "app://host.localhost/ui/", "/page.html" },
        { "APP://Host.Localhost/ui/page.html", "app://host.localhost/ui/", "/page.html" },
        // Not under the root URL: another host, a port, another folder or scheme.
        { "plenk://other.localhost/index.html", "plenk://webview.localhost/", std::nullopt },
        { "plenk://webview.localhost.evil/index.html", "plenk://webview.localhost/", std::nullopt },
        { "plenk://webview.localhost:8080/index.html", "plenk://webview.localhost/", std::nullopt },
        { "app://host.localhost/other/page.html", "app://host.localhost/ui/", std::nullopt },
        { "app://host.localhost/UI/page.html", "app://host.localhost/ui/", std::nullopt },
        { "https://webview.localhost/index.html", "plenk://webview.localhost/", std::nullopt },
        { "plenk://webview.localhost", "plenk://webview.localhost/", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (webview::getResourcePath (c.uri, c.root), c.path) << c.uri;
}

TEST (WebViewProtocolTests, OnlySchemesTheBrowserDoesNotHandleCanServeARoot)
{
    EXPECT_TRUE (webview::canServeRootURL ("plenk://webview.localhost/"));
    EXPECT_TRUE (webview::canServeRootURL ("my-app+ui.v2://x.localhost/"));

    for (auto* url : { "https://x.localhost/", "HTTP://x.localhost/", "file:///tmp/", "data://x/", "about:blank", "no scheme", "app:///", "" })
        EXPECT_FALSE (webview::canServeRootURL (url)) << url;
}

TEST (WebViewProtocolTests, ServedResourcesCarryExactlyTheirHeaders)
{
    const auto origin = "plenk://webview.localhost";

    auto served = webview::makeResourceResponse (resourceOf ("<p>hi</p>", "text/html"), "", origin);
    EXPECT_EQ (served.statusCode, 200);
    EXPECT_EQ (served.reasonPhrase, "OK");
    EXPECT_EQ (served.mimeType, "text/html");
    EXPECT_EQ (served.headers, "Content-Type: text/html\n"
                               "Cache-Control: no-store\n"
                               "Access-Control-Allow-Origin: plenk://webview.localhost");
    EXPECT_EQ (std::string (served.body.begin(), served.body.end()), "<p>hi</p>");

    const auto withAgent = webview::makeResourceResponse (resourceOf ("{}", "application/json"), "Zephlan/1.0", origin);
    EXPECT_EQ (withAgent.headers, "Content-Type: application/json\n"
                                  "Cache-Control: no-store\n"
                                  "Access-Control-Allow-Origin: plenk://webview.localhost\n"
                                  "User-Agent: Zephlan/1.0");

    // A value cannot add header lines of its own.
    const auto injected = webview::makeResourceResponse (resourceOf ("", "text/plain\r\nSet-Cookie: a=b"), "", origin);
    EXPECT_EQ (injected.headers, "Content-Type: text/plainSet-Cookie: a=b\n"
                                 "Cache-Control: no-store\n"
                                 "Access-Control-Allow-Origin: plenk://webview.localhost");

    const auto missing = webview::makeResourceResponse (std::nullopt, "Zephlan/1.0", origin);
    EXPECT_EQ (missing.statusCode, 404);
    EXPECT_EQ (missing.reasonPhrase, "Not Found");
    EXPECT_EQ (missing.headers, "");
    EXPECT_TRUE (missing.body.empty());
}

TEST (WebViewProtocolTests, MimeTypesFollowTheExtension)
{
    struct Case
    {
        const char* name;
        const char* mimeType;
    };

    const Case cases[] = {
        { "index.html", "text/html" },
        { "page.HTM", "text/html" },
        { "x.php", "text/html" },
        { "style.css", "text/css" },
        { "readme.txt", "text/plain" },
        { "notes.md", "text/markdown" },
        { "/js/app.js", "application/javascript" },
        { "module.wasm", "application/wasm" },
        { "data.json", "application/json" },
        { "data.xml", "application/xml" },
        { "a.wav", "audio/wav" },
        { "a.ogg", "audio/ogg" },
        { "a.flac", "audio/flac" },
        { "a.mid", "audio/mid" },
        { "a.mp3", "audio/mpeg" },
        { "a.mp4", "audio/mp4" },
        { "a.aif", "audio/x-aiff" },
        { "a.aiff", "audio/x-aiff" },
        { "a.flv", "video/x-flv" },
        { "IMAGE.PNG", "image/png" },
        { "a.jpe", "image/jpeg" },
        { "a.jpeg", "image/jpeg" },
        { "a.jpg", "image/jpeg" },
        { "a.gif", "image/gif" },
        { "a.bmp", "image/bmp" },
        { "a.tiff", "image/tiff" },
        { "a.tif", "image/tiff" },
        { "favicon.ico", "image/vnd.microsoft.icon" },
        { "a.svg", "image/svg+xml" },
        { "a.svgz", "image/svg+xml" },
        { "a.otf", "font/otf" },
        { "a.sfnt", "font/sfnt" },
        { "a.ttf", "font/ttf" },
        { "a.woff", "font/woff" },
        { "a.woff2", "font/woff2" },
        { "archive.tar.js ", "application/javascript" },
        { "index.html?x=1", "text/html" },
        { "a.png?x=1?y=2.css", "image/png" },
        // Unknown or missing extensions give the default; with a query, always "application/text".
        { "a.exe", "default/type" },
        { "noextension", "default/type" },
        { "folder.d/file", "default/type" },
        { "", "default/type" },
        { "file?v=1", "application/text" },
        { "file.unknown?v=1", "application/text" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (mimeTypeForFileName (c.name, "default/type"), c.mimeType) << '"' << c.name << '"';

    EXPECT_EQ (mimeTypeForFileName ("unknown.zzz"), "application/text");
}

TEST (WebViewProtocolTests, PagesAreKeptToTheRootOrigin)
{
    const std::string root = "plenk://webview.localhost";

    struct Case
    {
        const char* uri;
        bool navigation, messages;
        webview::PermissionDecision clipboard, otherPermission;
    };

    using D = webview::PermissionDecision;

    const Case cases[] = {
        { "plenk://webview.localhost/", true, true, D::allow, D::browserDefault },
        { "plenk://webview.localhost/sub/page.html?x#y", true, true, D::allow, D::browserDefault },
        { "PLENK://WebView.localhost/index.html", true, true, D::allow, D::browserDefault },
        { "plenk://user@webview.localhost/", true, true, D::allow, D::browserDefault },
        { "about:blank", true, false, D::deny, D::deny },
        { "about:srcdoc", true, false, D::deny, D::deny },
        { "plenk://other.localhost/", false, false, D::deny, D::deny },
        { "plenk://webview.localhost:1/", false, false, D::deny, D::deny },
        { "https://webview.localhost/", false, false, D::deny, D::deny },
        { "https://example.com/", false, false, D::deny, D::deny },
        { "data:text/html,<p>x</p>", false, false, D::deny, D::deny },
        { "javascript:alert(1)", false, false, D::deny, D::deny },
        { "about:config", false, false, D::deny, D::deny },
        { "", false, false, D::deny, D::deny },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (webview::isNavigationAllowed (c.uri, root), c.navigation) << c.uri;
        EXPECT_EQ (webview::acceptsMessagesFrom (c.uri, root), c.messages) << c.uri;
        EXPECT_EQ (webview::decidePermission (true, c.uri, root), c.clipboard) << c.uri;
        EXPECT_EQ (webview::decidePermission (false, c.uri, root), c.otherPermission) << c.uri;
    }

    EXPECT_EQ (webview::getOrigin ("app://Host.localhost:99/ui/"), "app://host.localhost:99");
    EXPECT_FALSE (webview::acceptsMessagesFrom ("", ""));
}

TEST (WebViewProtocolTests, BindingScriptsNameTheFunctionAndTheMessageHandler)
{
    const auto filled = webview::createBindingScript ("sendValue", "host.post");
    EXPECT_EQ (filled.find ("FUNCTION_NAME"), std::string::npos);
    EXPECT_EQ (filled.find ("INVOKE_BINDING"), std::string::npos);
    EXPECT_NE (filled.find ("window.sendValue = function"), std::string::npos);
    EXPECT_NE (filled.find ("fn: \"sendValue\""), std::string::npos);
    EXPECT_NE (filled.find ("host.post (message)"), std::string::npos);
    EXPECT_NE (filled.find ("window._fnBindings"), std::string::npos);

    EXPECT_NE (webview::createBindingScript ("f").find ("window.webkit.messageHandlers.plenkBinding.postMessage (message)"), std::string::npos);

    for (auto* name : { "f", "_private", "$", "camelCase2" })
        EXPECT_TRUE (webview::isValidBindingName (name)) << name;

    for (auto* name : { "", "2fast", "a.b", "a b", "a\"+alert(1)+\"", "f()", "ä" })
        EXPECT_FALSE (webview::isValidBindingName (name)) << name;
}

TEST (WebViewProtocolTests, BindingCallsResolveOrRejectThePagesPromise)
{
    std::vector<std::string> calls, answers;

    const auto find = [&] (std::string_view name) -> WebView::CallbackFunction
    {
        if (name == "add")
            return [&] (const value::ValueView& args)
            {
                calls.push_back (json::toString (args));
                auto result = value::Value::createObject ("");
                result.addMember ("sum", args[0].get<int64_t>() + 1);
                result.addMember ("text", std::string (args[1].get<std::string_view>()) + "!");
                return result;
            };

        if (name == "fail")
            return [&] (const value::ValueView&) -> value::Value
            {
                calls.push_back ("fail");
                throw std::runtime_error ("no");
            };

        if (name == "failOddly")
            return [&] (const value::ValueView&) -> value::Value
            {
                calls.push_back ("failOddly");
                throw 42;
            };

        return {};
    };

    const auto dispatch = [&] (std::string_view message)
    {
        webview::dispatchBindingCall (message, find, [&] (const std::string& script)
                                      { answers.push_back (script); });
    };

    dispatch (R"({"id": 7, "fn": "add", "params": [1, "x"]})");
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], R"([1, "x"])");
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0], R"(window._fnBindings[7].resolve({"sum": 2, "text": "x!"}); delete window._fnBindings[7];)");

    dispatch (R"({"id": 8, "fn": "fail", "params": []})");
    dispatch (R"({"id": 9, "fn": "failOddly", "params": []})");
    ASSERT_EQ (answers.size(), 3u);
    EXPECT_EQ (answers[1], "window._fnBindings[8].reject(); delete window._fnBindings[8];");
    EXPECT_EQ (answers[2], "window._fnBindings[9].reject(); delete window._fnBindings[9];");

    // Ignored: no or a 0 id, an unknown function, and messages of another form.
    calls.clear();
    answers.clear();

    for (auto* message : { R"({"fn": "add", "params": [1, "x"]})",
                           R"({"id": 0, "fn": "add", "params": [1, "x"]})",
                           R"({"id": 3, "fn": "nothing", "params": []})",
                           R"({"id": 3, "params": []})",
                           R"({"id": 3, "fn": 12, "params": []})",
                           R"([3, "add"])",
                           "not json",
                           "" })
        dispatch (message);

    EXPECT_TRUE (calls.empty());
    EXPECT_TRUE (answers.empty());
}

TEST (WebViewProtocolTests, ScriptResultsAreReadAsTypedValues)
{
    const auto object = webview::readScriptResult ("", R"({"b": [true, "x"], "a": 2.5})");
    EXPECT_EQ (object.error, "");
    ASSERT_TRUE (object.result.isObject());
    EXPECT_EQ (object.result.getObjectMemberAt (0).name, "b");
    EXPECT_TRUE (object.result["b"].isComplexArray());
    EXPECT_EQ (object.result["a"].get<double>(), 2.5);

    const auto number = webview::readScriptResult ("", "42");
    EXPECT_TRUE (number.result.isInt64());
    EXPECT_EQ (number.result.get<int64_t>(), 42);

    EXPECT_TRUE (webview::readScriptResult ("", "null").result.isVoid());
    EXPECT_TRUE (webview::readScriptResult ("", std::nullopt).result.isVoid());
    EXPECT_TRUE (webview::readScriptResult ("", "").result.isVoid());

    const auto failed = webview::readScriptResult ("ReferenceError: x", std::nullopt);
    EXPECT_EQ (failed.error, "ReferenceError: x");
    EXPECT_TRUE (failed.result.isVoid());

    // Text that is not JSON reaches the completion with the reader's message.
    std::string readerMessage;

    try
    {
        json::parseValue ("{broken");
    }
    catch (const json::ParseError& e)
    {
        readerMessage = e.what();
    }

    const auto unreadable = webview::readScriptResult ("", "{broken");
    EXPECT_FALSE (readerMessage.empty());
    EXPECT_EQ (unreadable.error, readerMessage);
    EXPECT_TRUE (unreadable.result.isVoid());

    // The browser is asked for the JSON text of the script's value.
    EXPECT_EQ (webview::wrapScriptForResult ("document.title"), R"(JSON.stringify ((0, eval) ("document.title")))");
    EXPECT_EQ (webview::wrapScriptForResult ("'a\"b'\n"), R"(JSON.stringify ((0, eval) ("'a\"b'\n")))");
}
