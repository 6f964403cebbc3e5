// The web view on the desktop: a real browser in a real window (under Xvfb in CI).

#include <plenk/json/plenk_JSON.h>
#include <plenk/ui/plenk_WebView.h>

#include <zephlan_test_support/MessageLoop.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <future>
#include <map>
#include <stdexcept>

using namespace plenk;
using namespace plenk::ui;

namespace
{
    using Resource = WebView::Options::Resource;

    Resource resourceOf (std::string_view text, std::string mimeType)
    {
        return { std::vector<uint8_t> (text.begin(), text.end()), std::move (mimeType) };
    }

    // The pages the tests' views serve.
    const std::map<std::string, Resource> site {
        { "/", resourceOf (R"(<!DOCTYPE html><html><head><title>Served</title><script src="app.js"></script></head><body>home</body></html>)", "text/html") },
        { "/app.js", resourceOf ("window.appLoaded = 42;", "application/javascript") },
        { "/data.json", resourceOf (R"({"from": "provider"})", "application/json") },
        { "/second.html", resourceOf ("<!DOCTYPE html><html><head><title>Second</title></head><body></body></html>", "text/html") },
        { "/frame.html", resourceOf (R"(<!DOCTYPE html><html><body><iframe id="f" src="plenk://elsewhere.localhost/page.html"></iframe></body></html>)", "text/html") },
    };

    struct ScriptOutcome
    {
        bool finished = false;
        std::string error;
        value::Value result;
    };

    /** Runs a function on the GTK thread (which runs GLib's default main context) and
        waits for its result.
    */
    template <typename Function>
    auto onGtkThread (Function function)
    {
        using Result = decltype (function());
        auto task = std::make_unique<std::packaged_task<Result()>> (std::move (function));
        auto result = task->get_future();

        g_idle_add_full (
            G_PRIORITY_DEFAULT,
            [] (gpointer data) -> gboolean
            {
                (*static_cast<std::packaged_task<Result()>*> (data))();
                return G_SOURCE_REMOVE;
            },
            task.release(),
            [] (gpointer data)
            { delete static_cast<std::packaged_task<Result()>*> (data); });

        return result.get();
    }

    /** What GTK knows about a view: found through the plug that holds it. */
    struct BrowserState
    {
        bool found = false;
        bool embedded = false, visible = false;
        bool developerExtras = false;
        double backgroundAlpha = -1.0;
        std::string userAgent;
    };

    BrowserState inspectBrowser (unsigned long windowID)
    {
        return onGtkThread ([windowID]
                            {
            BrowserState state;
            auto* toplevels = gtk_window_list_toplevels();

            for (auto* item = toplevels; item != nullptr; item = item->next)
            {
                auto* widget = static_cast<GtkWidget*> (item->data);

                if (! GTK_IS_PLUG (widget) || static_cast<unsigned long> (gtk_plug_get_id (GTK_PLUG (widget))) != windowID)
                    continue;

                auto* webView = WEBKIT_WEB_VIEW (gtk_bin_get_child (GTK_BIN (widget)));
                auto* settings = webkit_web_view_get_settings (webView);
                GdkRGBA background {};
                webkit_web_view_get_background_color (webView, &background);

                state.found = true;
                state.embedded = gtk_plug_get_embedded (GTK_PLUG (widget));
                state.visible = gtk_widget_get_visible (widget);
                state.developerExtras = webkit_settings_get_enable_developer_extras (settings);
                state.backgroundAlpha = background.alpha;
                state.userAgent = webkit_settings_get_user_agent (settings);
            }

            g_list_free (toplevels);
            return state; });
    }

    class WebViewTests : public zephlan::test::MessageLoopFixture
    {
    protected:
        static void SetUpTestSuite()
        {
            // The browser keeps its data under the user's home folder: the tests' views
            // keep theirs in a folder of their own instead. It is not deleted, as the
            // browser's helper processes may still write to it as the program ends.
            const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zephlan_webview_tests");
            home.createDirectory();
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

            // No assistive technology runs here; looking for one, GTK's accessibility
            // bridge leaves allocations behind that the leak checker reports.
            ::setenv ("NO_AT_BRIDGE", "1", 1);
        }

        std::vector<std::string> requestedPaths;

        WebView::Options servingOptions()
        {
            WebView::Options options;
            options.resourceProvider = [this] (const std::string& path) -> std::optional<Resource>
            {
                requestedPaths.push_back (path);
                const auto found = site.find (path);
                return found != site.end() ? std::optional<Resource> (found->second) : std::nullopt;
            };

            return options;
        }

        /** A view that has become ready. */
        std::unique_ptr<WebView> makeReadyView (WebView::Options options)
        {
            bool ready = false;
            auto onReady = options.onReady;
            options.onReady = [&ready, onReady] (WebView& view)
            {
                ready = true;

                if (onReady)
                    onReady (view);
            };

            auto view = std::make_unique<WebView> (std::move (options));
            EXPECT_NE (view->getWindowHandle(), 0u);
            EXPECT_TRUE (runUntil ([&]
                                   { return ready; },
                                   60000))
                << "the view never became ready";
            return view;
        }

        ScriptOutcome evaluate (WebView& view, const std::string& script)
        {
            auto outcome = std::make_shared<ScriptOutcome>();
            const bool started = view.runScript (script, [outcome] (const std::string& error, const value::ValueView& result)
                                                 {
                outcome->finished = true;
                outcome->error = error;
                outcome->result = result; });

            EXPECT_TRUE (started);
            EXPECT_TRUE (runUntil ([&]
                                   { return outcome->finished; },
                                   60000))
                << "no result for " << script;
            return *outcome;
        }

        /** Waits until the script's result, as compact JSON, is `expected`. */
        bool waitForJSON (WebView& view, const std::string& script, const std::string& expected, int timeoutMs = 60000)
        {
            const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

            while (juce::Time::getMillisecondCounter() < end)
            {
                const auto outcome = evaluate (view, script);

                if (outcome.error.empty() && json::toString (outcome.result) == expected)
                    return true;

                runFor (50);
            }

            const auto last = evaluate (view, script);
            ADD_FAILURE() << script << " gave " << json::toString (last.result) << " (" << last.error << "), not " << expected;
            return false;
        }
    };
} // namespace

TEST_F (WebViewTests, ServesPagesThroughTheResourceProvider)
{
    auto view = makeReadyView (servingOptions());

    ASSERT_TRUE (waitForJSON (*view, "[document.title, window.appLoaded, location.href]", R"(["Served", 42, "plenk://webview.localhost/"])"));
    EXPECT_EQ (view->getRootURL(), "plenk://webview.localhost/");
    EXPECT_NE (std::find (requestedPaths.begin(), requestedPaths.end(), "/"), requestedPaths.end());
    EXPECT_NE (std::find (requestedPaths.begin(), requestedPaths.end(), "/app.js"), requestedPaths.end());

    // What a page sees of served and missing resources: status, reason and the headers.
    ASSERT_TRUE (view->runScript (R"(
        Promise.all ([fetch ("data.json").then (async r => [r.status, r.statusText, r.headers.get ("Content-Type"),
                                                               r.headers.get ("Cache-Control"),
                                                               r.headers.get ("Access-Control-Allow-Origin"),
                                                               await r.json()]),
                      fetch ("missing.txt").then (r => [r.status, r.statusText])])
            .then (results => window.fetched = results, error => window.fetched = String (error));
    )"));

    EXPECT_TRUE (waitForJSON (*view, "window.fetched", R"([[200, "OK", "application/json", "no-store", "plenk://webview.localhost", {"from": "provider"}], [404, "Not Found"]])"));
    EXPECT_NE (std::find (requestedPaths.begin(), requestedPaths.end(), "/missing.txt"), requestedPaths.end());
}

TEST_F (WebViewTests, ScriptsDeliverTypedValuesAndErrors)
{
    auto view = makeReadyView (servingOptions());
    ASSERT_TRUE (waitForJSON (*view, "document.title", R"("Served")"));

    const auto object = evaluate (*view, "({ b: [1, 'x', true], a: 2.5, c: { z: null } })");
    EXPECT_EQ (object.error, "");
    ASSERT_TRUE (object.result.isObject());
    EXPECT_EQ (object.result.getObjectMemberAt (0).name, "b") << "members keep the page's order";
    EXPECT_EQ (json::toString (object.result), R"({"b": [1, "x", true], "a": 2.5, "c": {"z": null}})");

    const auto number = evaluate (*view, "6 * 7");
    EXPECT_TRUE (number.result.isInt64());
    EXPECT_EQ (number.result.get<int64_t>(), 42);

    const auto text = evaluate (*view, "var declared = 'kept'; declared");
    EXPECT_EQ (text.result.get<std::string>(), "kept");
    EXPECT_EQ (evaluate (*view, "declared").result.get<std::string>(), "kept") << "scripts run as global code";

    const auto nothing = evaluate (*view, "undefined");
    EXPECT_EQ (nothing.error, "");
    EXPECT_TRUE (nothing.result.isVoid());

    const auto thrown = evaluate (*view, "throw new Error ('deliberate')");
    EXPECT_NE (thrown.error.find ("deliberate"), std::string::npos) << thrown.error;
    EXPECT_TRUE (thrown.result.isVoid());

    const auto syntaxError = evaluate (*view, "1 +");
    EXPECT_FALSE (syntaxError.error.empty());
    EXPECT_TRUE (syntaxError.result.isVoid());

    // Without a completion a script still runs.
    ASSERT_TRUE (view->runScript ("window.sideEffect = 'done'"));
    EXPECT_TRUE (waitForJSON (*view, "window.sideEffect", R"("done")"));
}

TEST_F (WebViewTests, BoundFunctionsAnswerThroughPromises)
{
    auto view = makeReadyView (servingOptions());
    ASSERT_TRUE (waitForJSON (*view, "document.title", R"("Served")"));

    std::vector<std::string> calls;
    std::vector<value::Value> arguments;

    ASSERT_TRUE (view->bind ("addOne", [&] (const value::ValueView& args)
                             {
        calls.push_back (json::toString (args));
        arguments.emplace_back (args);

        auto result = value::Value::createObject ("");
        result.addMember ("sum", args[0].get<int64_t>() + 1);
        result.addMember ("text", std::string (args[1].get<std::string_view>()) + "!");
        return result; }));

    ASSERT_TRUE (view->bind ("fails", [&] (const value::ValueView&) -> value::Value
                             {
        calls.push_back ("fails");
        throw std::runtime_error ("refused"); }));

    ASSERT_TRUE (view->runScript (R"(
        window.answers = [];
        addOne (1, "x").then (v => answers.push (v), () => answers.push ("rejected"))
            .then (() => fails()).then (() => answers.push ("resolved"), () => answers.push ("rejected"));
    )"));

    EXPECT_TRUE (waitForJSON (*view, "window.answers", R"([{"sum": 2, "text": "x!"}, "rejected"])"));
    EXPECT_EQ (calls, (std::vector<std::string> { R"([1, "x"])", "fails" }));
    ASSERT_EQ (arguments.size(), 1u);
    EXPECT_TRUE (arguments[0].isComplexArray());
    EXPECT_TRUE (arguments[0][0].isInt64());
    EXPECT_TRUE (arguments[0][1].isString());
    EXPECT_TRUE (waitForJSON (*view, "Object.keys (window._fnBindings)", R"(["messageID"])")) << "answered calls are forgotten";

    // The binding stays in pages loaded later; a BigInt argument arrives as its text.
    ASSERT_TRUE (view->navigate ("plenk://webview.localhost/second.html"));
    ASSERT_TRUE (waitForJSON (*view, "document.title", R"("Second")"));
    ASSERT_TRUE (view->runScript ("addOne (41, 12345678901234567890n).then (v => window.later = v)"));
    EXPECT_TRUE (waitForJSON (*view, "window.later", R"({"sum": 42, "text": "12345678901234567890!"})"));
    EXPECT_EQ (calls.back(), R"([41, "12345678901234567890"])");

    // Names that are not plain identifiers are refused.
    EXPECT_FALSE (view->bind ("a.b", [] (const value::ValueView&)
                              { return value::Value(); }));
    EXPECT_FALSE (view->bind ("ok", {}));
}

TEST_F (WebViewTests, PagesStayOnTheRootOrigin)
{
    auto view = makeReadyView (servingOptions());
    ASSERT_TRUE (waitForJSON (*view, "document.title", R"("Served")"));

    // Navigation elsewhere is refused, by the view and for the page.
    EXPECT_FALSE (view->navigate ("https://example.com/"));
    EXPECT_FALSE (view->navigate ("plenk://elsewhere.localhost/"));
    EXPECT_FALSE (view->navigate ("data:text/html,<title>x</title>"));

    ASSERT_TRUE (view->runScript ("location.href = 'plenk://elsewhere.localhost/page.html'"));
    runFor (500);
    EXPECT_TRUE (waitForJSON (*view, "[location.href, document.title]", R"(["plenk://webview.localhost/", "Served"])"));

    ASSERT_TRUE (view->runScript ("window.open ('plenk://webview.localhost/second.html')"));
    runFor (300);

    // A frame of another origin stays empty (and so stays readable by its page).
    ASSERT_TRUE (view->navigate ("plenk://webview.localhost/frame.html"));
    ASSERT_TRUE (waitForJSON (*view, "location.pathname", R"("/frame.html")"));
    runFor (500);
    EXPECT_TRUE (waitForJSON (*view, "document.getElementById ('f').contentWindow.location.href", R"("about:blank")"));

    for (const auto& path : requestedPaths)
        EXPECT_TRUE (site.count (path) > 0) << path;

    // An empty URL goes back to the root.
    ASSERT_TRUE (view->navigate (""));
    EXPECT_TRUE (waitForJSON (*view, "document.title", R"("Served")"));
}

TEST_F (WebViewTests, OptionsTakeEffect)
{
    auto options = servingOptions();
    options.clearBackground = true;
    options.enableDevTools = true;
    options.userAgentOverride = "ZephlanTest/1.0";
    options.rootURLOverride = "zephlan-ui://panel.localhost/ui";

    auto view = makeReadyView (options);
    EXPECT_EQ (view->getRootURL(), "zephlan-ui://panel.localhost/ui/");
    EXPECT_TRUE (waitForJSON (*view, "[location.href, document.title, navigator.userAgent]", R"(["zephlan-ui://panel.localhost/ui/", "Served", "ZephlanTest/1.0"])"));

    ASSERT_TRUE (view->runScript ("fetch ('data.json').then (r => window.headers = [r.headers.get ('Access-Control-Allow-Origin'), r.headers.get ('User-Agent')])"));
    EXPECT_TRUE (waitForJSON (*view, "window.headers", R"(["zephlan-ui://panel.localhost", "ZephlanTest/1.0"])"));

    const auto changed = inspectBrowser (view->getWindowHandle());
    ASSERT_TRUE (changed.found);
    EXPECT_TRUE (changed.developerExtras);
    EXPECT_EQ (changed.backgroundAlpha, 0.0);
    EXPECT_EQ (changed.userAgent, "ZephlanTest/1.0");

    auto plain = makeReadyView ({});
    const auto defaults = inspectBrowser (plain->getWindowHandle());
    ASSERT_TRUE (defaults.found);
    EXPECT_FALSE (defaults.developerExtras);
    EXPECT_EQ (defaults.backgroundAlpha, 1.0);
}

TEST_F (WebViewTests, OperationsFailBeforeTheViewIsReadyAndAfterAFailedStart)
{
    bool ready = false;
    auto options = servingOptions();
    options.onReady = [&] (WebView&)
    { ready = true; };

    WebView starting (options);
    EXPECT_NE (starting.getWindowHandle(), 0u);
    EXPECT_FALSE (ready);
    EXPECT_FALSE (starting.navigate (""));
    EXPECT_FALSE (starting.runScript ("1"));
    EXPECT_FALSE (starting.bind ("f", [] (const value::ValueView&)
                                 { return value::Value(); }));

    ASSERT_TRUE (runUntil ([&]
                           { return ready; },
                           60000));
    EXPECT_TRUE (starting.navigate (""));
    EXPECT_TRUE (starting.runScript ("1"));
    EXPECT_TRUE (starting.bind ("f", [] (const value::ValueView&)
                                { return value::Value(); }));

    // A root the view cannot serve (the browser handles https itself) fails the start.
    auto failing = servingOptions();
    failing.rootURLOverride = "https://panel.localhost/";
    bool failedReady = false;
    failing.onReady = [&] (WebView&)
    { failedReady = true; };

    WebView failed (failing);
    EXPECT_EQ (failed.getWindowHandle(), 0u);
    EXPECT_EQ (failed.getRootURL(), "");
    runFor (300);
    EXPECT_FALSE (failedReady);
    EXPECT_FALSE (failed.navigate (""));
    EXPECT_FALSE (failed.runScript ("1"));
    EXPECT_FALSE (failed.bind ("f", [] (const value::ValueView&)
                               { return value::Value(); }));
    failed.dispatchBindingCall (R"({"id": 2, "fn": "f", "params": []})");

    auto emptyHolder = createJUCEWebViewHolder (failed);
    EXPECT_NE (emptyHolder, nullptr);
}

TEST_F (WebViewTests, DestructionIsSafeWithCallbacksPending)
{
    // A script still running when its view goes never completes.
    {
        auto view = makeReadyView (servingOptions());
        ASSERT_TRUE (waitForJSON (*view, "document.title", R"("Served")"));

        auto completed = std::make_shared<bool> (false);
        ASSERT_TRUE (view->runScript ("const end = Date.now() + 300; while (Date.now() < end) {} 1",
                                      [completed] (const std::string&, const value::ValueView&)
                                      { *completed = true; }));
        view.reset();
        runFor (800);
        EXPECT_FALSE (*completed);
    }

    // A bound function that destroys its view: the page's promise is left alone.
    {
        auto view = makeReadyView (servingOptions());
        ASSERT_TRUE (waitForJSON (*view, "document.title", R"("Served")"));

        bool called = false;
        ASSERT_TRUE (view->bind ("closeView", [&] (const value::ValueView&)
                                 {
            called = true;
            view.reset();
            return value::Value::createInt32 (1); }));

        ASSERT_TRUE (view->runScript ("closeView()"));
        EXPECT_TRUE (runUntil ([&]
                               { return called; },
                               60000));
        EXPECT_EQ (view, nullptr);
        runFor (300);
    }

    // A view destroyed by the resource provider, and one destroyed with requests waiting.
    {
        std::unique_ptr<WebView> view;
        auto options = servingOptions();
        int served = 0;
        options.resourceProvider = [&] (const std::string&) -> std::optional<Resource>
        {
            ++served;
            view.reset();
            return resourceOf ("<p>gone</p>", "text/html");
        };

        view = std::make_unique<WebView> (options);
        EXPECT_TRUE (runUntil ([&]
                               { return view == nullptr; },
                               60000));
        EXPECT_EQ (served, 1);

        auto waiting = std::make_unique<WebView> (servingOptions());
        runUntil ([&]
                  { return ! requestedPaths.empty(); },
                  60000);
        waiting.reset();
        runFor (500);
    }

    // An onReady that destroys the view.
    {
        std::unique_ptr<WebView> view;
        WebView::Options options;
        options.onReady = [&] (WebView&)
        { view.reset(); };
        view = std::make_unique<WebView> (options);
        EXPECT_TRUE (runUntil ([&]
                               { return view == nullptr; },
                               60000));
    }
}

TEST_F (WebViewTests, TheHolderEmbedsTheViewInAWindow)
{
    auto view = makeReadyView (servingOptions());
    ASSERT_TRUE (waitForJSON (*view, "document.title", R"("Served")"));

    const auto before = inspectBrowser (view->getWindowHandle());
    ASSERT_TRUE (before.found);
    EXPECT_FALSE (before.embedded);

    juce::Component window;
    window.setBounds (0, 0, 640, 480);
    window.setOpaque (true);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    // Embedded, let go, and embedded again by another holder of another size.
    for (const auto size : { juce::Rectangle<int> (640, 480), juce::Rectangle<int> (320, 240) })
    {
        auto holder = createJUCEWebViewHolder (*view);
        ASSERT_NE (holder, nullptr);
        window.addAndMakeVisible (*holder);
        holder->setBounds (size);

        EXPECT_TRUE (runUntil ([&]
                               { return inspectBrowser (view->getWindowHandle()).embedded; },
                               60000))
            << "the plug was never embedded";

        const auto expectedSize = "[" + std::to_string (size.getWidth()) + ", " + std::to_string (size.getHeight()) + "]";
        EXPECT_TRUE (waitForJSON (*view, "[window.innerWidth, window.innerHeight]", expectedSize));

        window.removeChildComponent (holder.get());
        holder.reset();

        EXPECT_TRUE (runUntil ([&]
                               { return ! inspectBrowser (view->getWindowHandle()).embedded; },
                               60000));
    }

    window.removeFromDesktop();

    // The view carries on without a holder.
    EXPECT_TRUE (waitForJSON (*view, "document.title", R"("Served")"));
}
