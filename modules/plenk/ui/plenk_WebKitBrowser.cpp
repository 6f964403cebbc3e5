#include "plenk_WebKitBrowser.h"

#include <juce_events/juce_events.h>

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace plenk::ui::webview
{
    struct GtkPart;

    /** What a browser's two halves share. Each field belongs to one thread. */
    struct Browser::Link
    {
        /** Message thread only: null once the browser is destroyed. */
        BrowserListener* listener = nullptr;

        /** GTK thread only: null until the GTK half is made and after it is gone. */
        GtkPart* part = nullptr;
    };

    namespace
    {
        using Link = Browser::Link;

        // How long the message thread waits for the GTK thread to make or destroy a view.
        constexpr auto gtkThreadTimeout = std::chrono::seconds (60);

        // The size of a view that no holder shows, and where its window waits.
        constexpr int defaultWidth = 400, defaultHeight = 400;
        constexpr int offScreen = -20000;

        //==============================================================================
        // GTK and WebKit are used from one thread only: this one, which runs the default
        // GLib main context for the rest of the process (GTK cannot be started twice).
        class GtkThread
        {
        public:
            static GtkThread& getInstance()
            {
                // Never destroyed: the browser engine cannot outlive the thread it started
                // on, so the thread runs until the process ends.
                static auto* instance = new GtkThread();
                return *instance;
            }

            /** Starts the thread and GTK on it, once; false when GTK cannot start. */
            bool start()
            {
                std::unique_lock lock (mutex);

                if (state == State::notStarted)
                {
                    state = State::starting;
                    std::thread ([this]
                                 { run(); })
                        .detach();
                }

                stateChanged.wait (lock, [this]
                                   { return state != State::starting; });
                return state == State::running;
            }

            /** Runs a function on the GTK thread, after everything posted before it. */
            void post (std::function<void()> function)
            {
                g_idle_add_full (G_PRIORITY_DEFAULT, callFunction, new std::function<void()> (std::move (function)), deleteFunction);
            }

            /** GTK thread only: the browser context that every view shares, made with the
                first view's data folders; the view's scheme is registered with it.
            */
            WebKitWebContext* getContext (const BrowserSetup& setup)
            {
                if (context == nullptr)
                {
                    auto* dataManager = webkit_website_data_manager_new ("base-data-directory", setup.dataFolder.c_str(), "base-cache-directory", setup.cacheFolder.c_str(), nullptr);
                    context = webkit_web_context_new_with_website_data_manager (dataManager);
                    g_object_unref (dataManager);
                }

                const auto scheme = getScheme (setup.rootURL);

                if (schemes.insert (scheme).second)
                {
                    webkit_web_context_register_uri_scheme (context, scheme.c_str(), handleSchemeRequest, nullptr, nullptr);
                    auto* security = webkit_web_context_get_security_manager (context);
                    webkit_security_manager_register_uri_scheme_as_secure (security, scheme.c_str());
                    webkit_security_manager_register_uri_scheme_as_cors_enabled (security, scheme.c_str());
                }

                return context;
            }

            /** GTK thread only: keeps, for the life of the process, the script context in
                which the browser hands over values. The browser would tear it down after a
                few idle seconds and make it again for the next value; that teardown runs
                through the program's own copies of inline standard-library code, which
                sanitizer builds check against type information that the engine, built
                without it, does not have.
            */
            void keepScriptContext (JSCValue* value)
            {
                if (scriptContext == nullptr)
                    if (auto* valueContext = jsc_value_get_context (value))
                        scriptContext = JSC_CONTEXT (g_object_ref (valueContext));
            }

        private:
            enum class State
            {
                notStarted,
                starting,
                running,
                failed
            };

            std::mutex mutex;
            std::condition_variable stateChanged;
            State state = State::notStarted;

            // GTK thread only.
            WebKitWebContext* context = nullptr;
            JSCContext* scriptContext = nullptr;
            std::set<std::string> schemes;

            GtkThread() = default;

            void run()
            {
                // The process's locale is not GTK's to change.
                gtk_disable_setlocale();
                gdk_set_allowed_backends ("x11");
                const bool started = gtk_init_check (nullptr, nullptr);

                {
                    const std::scoped_lock lock (mutex);
                    state = started ? State::running : State::failed;
                }

                stateChanged.notify_all();

                if (started)
                    g_main_loop_run (g_main_loop_new (nullptr, false));
            }

            static gboolean callFunction (gpointer data)
            {
                (*static_cast<std::function<void()>*> (data))();
                return G_SOURCE_REMOVE;
            }

            static void deleteFunction (gpointer data)
            {
                delete static_cast<std::function<void()>*> (data);
            }

            static void handleSchemeRequest (WebKitURISchemeRequest* request, gpointer);
        };

        //==============================================================================
        void postToMessageThread (std::function<void()> function)
        {
            juce::MessageManager::callAsync (std::move (function));
        }

        void failRequest (WebKitURISchemeRequest* request)
        {
            auto* error = g_error_new_literal (G_IO_ERROR, G_IO_ERROR_FAILED, "The resource cannot be served");
            webkit_uri_scheme_request_finish_error (request, error);
            g_error_free (error);
        }

        void finishRequest (WebKitURISchemeRequest* request, ResourceResponse&& response)
        {
            // The stream reads the body where it is, and frees it when done.
            auto* body = new std::vector<uint8_t> (std::move (response.body));
            auto* bytes = g_bytes_new_with_free_func (
                body->data(), body->size(), [] (gpointer b)
                { delete static_cast<std::vector<uint8_t>*> (b); },
                body);
            auto* stream = g_memory_input_stream_new_from_bytes (bytes);
            auto* schemeResponse = webkit_uri_scheme_response_new (stream, static_cast<gint64> (g_bytes_get_size (bytes)));
            webkit_uri_scheme_response_set_status (schemeResponse, static_cast<guint> (response.statusCode), response.reasonPhrase.c_str());

            if (! response.mimeType.empty())
                webkit_uri_scheme_response_set_content_type (schemeResponse, response.mimeType.c_str());

            if (! response.headers.empty())
            {
                auto* headers = soup_message_headers_new (SOUP_MESSAGE_HEADERS_RESPONSE);
                std::string_view lines (response.headers);

                while (! lines.empty())
                {
                    const auto end = std::min (lines.find ('\n'), lines.size());
                    const auto line = lines.substr (0, end);
                    lines.remove_prefix (std::min (end + 1, lines.size()));

                    if (const auto colon = line.find (": "); colon != std::string_view::npos)
                        soup_message_headers_append (headers,
                                                     std::string (line.substr (0, colon)).c_str(),
                                                     std::string (line.substr (colon + 2)).c_str());
                }

                webkit_uri_scheme_response_set_http_headers (schemeResponse, headers);
            }

            webkit_uri_scheme_request_finish_with_response (request, schemeResponse);
            g_object_unref (schemeResponse);
            g_object_unref (stream);
            g_bytes_unref (bytes);
        }

        std::string currentURIOf (WebKitWebView* webView)
        {
            const char* uri = webkit_web_view_get_uri (webView);
            return uri != nullptr ? uri : "";
        }

        constexpr const char* partKey = "plenk-webview-part";
    } // namespace

    //==============================================================================
    /** The GTK half of a browser: the plug, the web view and its handlers. Made, used
        and destroyed on the GTK thread.
    */
    struct GtkPart
    {
        GtkPart (std::shared_ptr<Link> l, BrowserSetup s)
            : link (std::move (l))
            , setup (std::move (s))
        {
        }

        std::shared_ptr<Link> link;
        const BrowserSetup setup;

        GtkWidget* plug = nullptr;
        WebKitWebView* webView = nullptr;
        WebKitUserContentManager* contentManager = nullptr;
        GCancellable* cancellable = nullptr;

        std::map<uint64_t, WebKitURISchemeRequest*> pendingRequests;
        uint64_t lastRequestID = 0;

        /** Builds the view; the window id of its plug, or 0 when that fails. */
        unsigned long create()
        {
            auto* context = GtkThread::getInstance().getContext (setup);

            cancellable = g_cancellable_new();
            contentManager = webkit_user_content_manager_new();
            g_signal_connect (contentManager,
                              (std::string ("script-message-received::") + bindingMessageHandlerName).c_str(),
                              G_CALLBACK (onScriptMessage),
                              this);
            webkit_user_content_manager_register_script_message_handler (contentManager, bindingMessageHandlerName);

            webView = WEBKIT_WEB_VIEW (g_object_new (WEBKIT_TYPE_WEB_VIEW,
                                                     "web-context",
                                                     context,
                                                     "user-content-manager",
                                                     contentManager,
                                                     nullptr));
            g_object_ref_sink (webView);
            g_object_set_data (G_OBJECT (webView), partKey, this);

            g_signal_connect (webView, "decide-policy", G_CALLBACK (onDecidePolicy), this);
            g_signal_connect (webView, "permission-request", G_CALLBACK (onPermissionRequest), this);

            auto* settings = webkit_web_view_get_settings (webView);
            webkit_settings_set_enable_developer_extras (settings, setup.enableDevTools);

            if (! setup.userAgent.empty())
                webkit_settings_set_user_agent (settings, setup.userAgent.c_str());

            // The plug is shown, as GTK expects of a plug before it is embedded, but off
            // the screen and out of the window manager's hands: it never appears by itself.
            plug = gtk_plug_new (0);
            gtk_window_set_default_size (GTK_WINDOW (plug), defaultWidth, defaultHeight);
            g_signal_connect (plug, "delete-event", G_CALLBACK (onDeleteEvent), this);

            if (setup.clearBackground)
            {
                // A transparent view needs a window that can show it.
                if (auto* visual = gdk_screen_get_rgba_visual (gtk_widget_get_screen (plug)))
                    gtk_widget_set_visual (plug, visual);

                gtk_widget_set_app_paintable (plug, true);
                const GdkRGBA transparent { 0.0, 0.0, 0.0, 0.0 };
                webkit_web_view_set_background_color (webView, &transparent);
            }

            gtk_container_add (GTK_CONTAINER (plug), GTK_WIDGET (webView));
            gtk_widget_show (GTK_WIDGET (webView));

            gtk_widget_realize (plug);
            auto* plugWindow = gtk_widget_get_window (plug);
            gdk_window_set_override_redirect (plugWindow, true);
            gdk_window_move (plugWindow, offScreen, offScreen);
            gtk_widget_show (plug);
            const auto windowID = static_cast<unsigned long> (gtk_plug_get_id (GTK_PLUG (plug)));

            if (setup.loadRootURL)
                webkit_web_view_load_uri (webView, setup.rootURL.c_str());

            postToMessageThread ([l = link]
                                 {
                if (l->listener != nullptr)
                    l->listener->browserReady(); });

            return windowID;
        }

        /** Disconnects everything, fails what is pending and destroys the view. */
        void destroy()
        {
            g_cancellable_cancel (cancellable);

            g_signal_handlers_disconnect_by_data (contentManager, this);
            g_signal_handlers_disconnect_by_data (webView, this);
            g_signal_handlers_disconnect_by_data (plug, this);
            webkit_user_content_manager_unregister_script_message_handler (contentManager, bindingMessageHandlerName);
            g_object_set_data (G_OBJECT (webView), partKey, nullptr);

            for (auto& [id, request] : pendingRequests)
            {
                failRequest (request);
                g_object_unref (request);
            }

            pendingRequests.clear();

            gtk_widget_destroy (plug);
            g_object_unref (webView);
            g_object_unref (contentManager);
            g_object_unref (cancellable);

            link->part = nullptr;
            delete this;
        }

        void loadURL (const std::string& url)
        {
            webkit_web_view_load_uri (webView, url.c_str());
        }

        void runScript (const std::string& script, uint64_t scriptID)
        {
            if (scriptID == 0)
            {
                webkit_web_view_evaluate_javascript (webView, script.data(), static_cast<gssize> (script.size()), nullptr, nullptr, cancellable, nullptr, nullptr);
                return;
            }

            const auto wrapped = wrapScriptForResult (script);
            webkit_web_view_evaluate_javascript (webView, wrapped.data(), static_cast<gssize> (wrapped.size()), nullptr, nullptr, cancellable, onScriptFinished, new ScriptCall { link, scriptID });
        }

        void addUserScript (const std::string& script)
        {
            auto* userScript = webkit_user_script_new (script.c_str(),
                                                       WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                       nullptr,
                                                       nullptr);
            webkit_user_content_manager_add_script (contentManager, userScript);
            webkit_user_script_unref (userScript);
        }

        void handleResourceRequest (WebKitURISchemeRequest* request)
        {
            const auto path = getResourcePath (webkit_uri_scheme_request_get_uri (request), setup.rootURL);

            if (! path)
            {
                finishRequest (request, makeResourceResponse (std::nullopt, {}, {}));
                return;
            }

            const auto requestID = ++lastRequestID;
            pendingRequests[requestID] = WEBKIT_URI_SCHEME_REQUEST (g_object_ref (request));

            postToMessageThread ([l = link, requestID, p = *path]
                                 {
                if (l->listener != nullptr)
                    l->listener->resourceRequested (requestID, p); });
        }

        void answerResourceRequest (uint64_t requestID, std::optional<ResourceResponse>&& response)
        {
            const auto found = pendingRequests.find (requestID);

            if (found == pendingRequests.end())
                return;

            auto* request = found->second;
            pendingRequests.erase (found);

            if (response)
                finishRequest (request, std::move (*response));
            else
                failRequest (request);

            g_object_unref (request);
        }

    private:
        struct ScriptCall
        {
            std::shared_ptr<Link> link;
            uint64_t scriptID = 0;
        };

        static void onScriptFinished (GObject* source, GAsyncResult* result, gpointer data)
        {
            const std::unique_ptr<ScriptCall> call (static_cast<ScriptCall*> (data));
            GError* error = nullptr;
            auto* value = webkit_web_view_evaluate_javascript_finish (WEBKIT_WEB_VIEW (source), result, &error);

            std::string errorText;
            std::optional<std::string> resultJSON;

            if (value == nullptr)
            {
                errorText = error != nullptr && error->message != nullptr ? error->message : "The script failed";
            }
            else
            {
                GtkThread::getInstance().keepScriptContext (value);

                if (jsc_value_is_string (value))
                {
                    auto* text = jsc_value_to_string (value);
                    resultJSON = std::string (text);
                    g_free (text);
                }
            }

            g_clear_object (&value);
            g_clear_error (&error);

            // A browser that is gone hears nothing more.
            if (call->link->part == nullptr)
                return;

            postToMessageThread ([l = call->link, id = call->scriptID, errorText, resultJSON]
                                 {
                if (l->listener != nullptr)
                    l->listener->scriptFinished (id, errorText, resultJSON); });
        }

        static void onScriptMessage (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
        {
            auto& part = *static_cast<GtkPart*> (data);

            if (! acceptsMessagesFrom (currentURIOf (part.webView), part.setup.rootOrigin))
                return;

            auto* value = webkit_javascript_result_get_js_value (result);

            if (value == nullptr)
                return;

            GtkThread::getInstance().keepScriptContext (value);

            if (! jsc_value_is_string (value))
                return;

            auto* text = jsc_value_to_string (value);
            std::string message (text);
            g_free (text);

            postToMessageThread ([l = part.link, m = std::move (message)]
                                 {
                if (l->listener != nullptr)
                    l->listener->bindingMessageReceived (m); });
        }

        static gboolean onDecidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
        {
            auto& part = *static_cast<GtkPart*> (data);

            switch (type)
            {
                case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
                {
                    auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
                    const char* uri = webkit_uri_request_get_uri (webkit_navigation_action_get_request (action));

                    if (uri != nullptr && isNavigationAllowed (uri, part.setup.rootOrigin))
                        webkit_policy_decision_use (decision);
                    else
                        webkit_policy_decision_ignore (decision);

                    return true;
                }

                case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
                    webkit_policy_decision_ignore (decision);
                    return true;

                case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
                default:
                    return false;
            }
        }

        static gboolean onPermissionRequest (WebKitWebView* webView, WebKitPermissionRequest* request, gpointer data)
        {
            auto& part = *static_cast<GtkPart*> (data);

            switch (decidePermission (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST (request), currentURIOf (webView), part.setup.rootOrigin))
            {
                case PermissionDecision::allow:
                    webkit_permission_request_allow (request);
                    return true;

                case PermissionDecision::deny:
                    webkit_permission_request_deny (request);
                    return true;

                case PermissionDecision::browserDefault:
                default:
                    return false;
            }
        }

        // A holder that lets the plug go leaves it on the root window, and GTK asks it to
        // close: it moves off the screen instead, ready for another holder.
        static gboolean onDeleteEvent (GtkWidget* plug, GdkEvent*, gpointer)
        {
            if (auto* window = gtk_widget_get_window (plug))
                gdk_window_move (window, offScreen, offScreen);

            return true;
        }
    };

    void GtkThread::handleSchemeRequest (WebKitURISchemeRequest* request, gpointer)
    {
        auto* webView = webkit_uri_scheme_request_get_web_view (request);
        auto* part = webView != nullptr ? static_cast<GtkPart*> (g_object_get_data (G_OBJECT (webView), partKey)) : nullptr;

        if (part == nullptr)
            failRequest (request);
        else
            part->handleResourceRequest (request);
    }

    //==============================================================================
    Browser::Browser (std::shared_ptr<Link> l, unsigned long id)
        : link (std::move (l))
        , windowID (id)
    {
    }

    std::unique_ptr<Browser> Browser::create (const BrowserSetup& setup, BrowserListener& listener)
    {
        auto& gtkThread = GtkThread::getInstance();

        if (! gtkThread.start())
            return {};

        auto link = std::make_shared<Link>();
        link->listener = &listener;

        // The message thread waits here for the GTK thread, which never waits for it.
        struct Creation
        {
            std::mutex mutex;
            std::condition_variable finished;
            bool done = false, abandoned = false;
            unsigned long windowID = 0;
        };

        auto creation = std::make_shared<Creation>();

        gtkThread.post ([creation, link, setup]
                        {
            auto* part = new GtkPart (link, setup);
            link->part = part;
            const auto windowID = part->create();

            std::unique_lock lock (creation->mutex);

            if (creation->abandoned || windowID == 0)
            {
                creation->done = true;
                creation->finished.notify_all();
                lock.unlock();
                part->destroy();
                return;
            }

            creation->windowID = windowID;
            creation->done = true;
            creation->finished.notify_all(); });

        std::unique_lock lock (creation->mutex);
        const bool finished = creation->finished.wait_for (lock, gtkThreadTimeout, [&]
                                                           { return creation->done; });

        if (! finished || creation->windowID == 0)
        {
            creation->abandoned = true;
            link->listener = nullptr;
            return {};
        }

        return std::unique_ptr<Browser> (new Browser (std::move (link), creation->windowID));
    }

    Browser::~Browser()
    {
        link->listener = nullptr;

        // Waits for the GTK half to go, so that nothing of this browser is left to call
        // the message thread once its owner is gone.
        struct Teardown
        {
            std::mutex mutex;
            std::condition_variable finished;
            bool done = false;
        };

        auto teardown = std::make_shared<Teardown>();

        GtkThread::getInstance().post ([l = link, teardown]
                                       {
            if (l->part != nullptr)
                l->part->destroy();

            const std::scoped_lock lock (teardown->mutex);
            teardown->done = true;
            teardown->finished.notify_all(); });

        std::unique_lock lock (teardown->mutex);
        teardown->finished.wait_for (lock, gtkThreadTimeout, [&]
                                     { return teardown->done; });
    }

    void Browser::loadURL (const std::string& url)
    {
        GtkThread::getInstance().post ([l = link, url]
                                       {
            if (l->part != nullptr)
                l->part->loadURL (url); });
    }

    void Browser::runScript (const std::string& script, uint64_t scriptID)
    {
        GtkThread::getInstance().post ([l = link, script, scriptID]
                                       {
            if (l->part != nullptr)
                l->part->runScript (script, scriptID); });
    }

    void Browser::addUserScript (const std::string& script)
    {
        GtkThread::getInstance().post ([l = link, script]
                                       {
            if (l->part != nullptr)
                l->part->addUserScript (script); });
    }

    void Browser::answerResourceRequest (uint64_t requestID, std::optional<ResourceResponse> response)
    {
        GtkThread::getInstance().post ([l = link, requestID, r = std::move (response)]() mutable
                                       {
            if (l->part != nullptr)
                l->part->answerResourceRequest (requestID, std::move (r)); });
    }
} // namespace plenk::ui::webview
