#include "plenk_WebView.h"

#include "plenk_WebKitBrowser.h"
#include "plenk_WebViewProtocol.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <utility>

namespace plenk::ui
{
    struct WebView::Pimpl : public webview::BrowserListener
    {
        Pimpl (WebView& v, Options o)
            : owner (v)
            , options (std::move (o))
        {
        }

        ~Pimpl() override
        {
            *alive = false;
            browser.reset();
        }

        bool start()
        {
            rootURL = webview::makeRootURL (options.rootURLOverride);

            if (! webview::canServeRootURL (rootURL))
                return false;

            rootOrigin = webview::getOrigin (rootURL);

            // The browser keeps its data in a folder named after the program, inside the
            // user's application data folder.
            const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
            const auto programName = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();

            if (appData.getFullPathName().isEmpty() || programName.isEmpty())
                return false;

            const auto dataFolder = appData.getChildFile (programName).getChildFile ("WebView");

            webview::BrowserSetup setup;
            setup.rootURL = rootURL;
            setup.rootOrigin = rootOrigin;
            setup.userAgent = options.userAgentOverride;
            setup.dataFolder = dataFolder.getFullPathName().toStdString();
            setup.cacheFolder = dataFolder.getChildFile ("Cache").getFullPathName().toStdString();
            setup.enableDevTools = options.enableDevTools;
            setup.clearBackground = options.clearBackground;
            setup.loadRootURL = static_cast<bool> (options.resourceProvider);

            browser = webview::Browser::create (setup, *this);
            return browser != nullptr;
        }

        //==============================================================================
        void browserReady() override
        {
            ready = true;

            // The callback may destroy the view, so it is called from a copy, last.
            if (auto onReady = options.onReady)
                onReady (owner);
        }

        void resourceRequested (uint64_t requestID, const std::string& path) override
        {
            std::optional<Options::Resource> resource;
            const auto stillAlive = alive;

            try
            {
                auto provider = options.resourceProvider;

                if (! provider)
                    throw std::runtime_error ("no resource provider");

                resource = provider (path);
            }
            catch (...)
            {
                if (*stillAlive)
                    browser->answerResourceRequest (requestID, std::nullopt);

                return;
            }

            if (*stillAlive)
                browser->answerResourceRequest (requestID, webview::makeResourceResponse (std::move (resource), options.userAgentOverride, rootOrigin));
        }

        void bindingMessageReceived (const std::string& message) override
        {
            owner.dispatchBindingCall (message);
        }

        void scriptFinished (uint64_t scriptID, const std::string& error, const std::optional<std::string>& resultJSON) override
        {
            const auto found = pendingScripts.find (scriptID);

            if (found == pendingScripts.end())
                return;

            auto completion = std::move (found->second);
            pendingScripts.erase (found);

            const auto outcome = webview::readScriptResult (error, resultJSON);
            completion (outcome.error, outcome.result);
        }

        //==============================================================================
        WebView& owner;
        const Options options;
        std::string rootURL, rootOrigin;
        std::unique_ptr<webview::Browser> browser;
        bool ready = false;

        /** False once the view is gone: callbacks that may destroy it check it after. */
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);

        std::map<uint64_t, CompletionHandler> pendingScripts;
        uint64_t lastScriptID = 0;
    };

    //==============================================================================
    WebView::WebView (Options options)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        auto p = std::make_unique<Pimpl> (*this, std::move (options));

        if (p->start())
            pimpl = std::move (p);
    }

    WebView::~WebView()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        pimpl.reset();
    }

    bool WebView::navigate (const std::string& url)
    {
        if (pimpl == nullptr || ! pimpl->ready)
            return false;

        const auto target = url.empty() ? pimpl->rootURL : url;

        if (! webview::isNavigationAllowed (target, pimpl->rootOrigin))
            return false;

        pimpl->browser->loadURL (target);
        return true;
    }

    bool WebView::runScript (const std::string& script, CompletionHandler completion)
    {
        if (pimpl == nullptr || ! pimpl->ready)
            return false;

        uint64_t scriptID = 0;

        if (completion)
        {
            scriptID = ++pimpl->lastScriptID;
            pimpl->pendingScripts[scriptID] = std::move (completion);
        }

        pimpl->browser->runScript (script, scriptID);
        return true;
    }

    bool WebView::bind (const std::string& functionName, CallbackFunction callback)
    {
        if (pimpl == nullptr || ! pimpl->ready || ! callback || ! webview::isValidBindingName (functionName))
            return false;

        const auto script = webview::createBindingScript (functionName);
        pimpl->browser->addUserScript (script);
        pimpl->browser->runScript (script, 0);
        bindings[functionName] = std::move (callback);
        return true;
    }

    void WebView::dispatchBindingCall (std::string_view message)
    {
        if (pimpl == nullptr)
            return;

        webview::dispatchBindingCall (
            message,
            [this] (std::string_view name)
            {
                const auto found = bindings.find (name);
                return found != bindings.end() ? found->second : CallbackFunction();
            },
            [this, stillAlive = pimpl->alive] (const std::string& script)
            {
                if (*stillAlive)
                    runScript (script);
            });
    }

    unsigned long WebView::getWindowHandle() const
    {
        return pimpl != nullptr ? pimpl->browser->getWindowID() : 0;
    }

    std::string WebView::getRootURL() const
    {
        return pimpl != nullptr ? pimpl->rootURL : std::string();
    }

    //==============================================================================
    namespace
    {
        class Holder : public juce::XEmbedComponent
        {
        public:
            explicit Holder (unsigned long windowID)
                : juce::XEmbedComponent (windowID, true, false)
            {
            }

            ~Holder() override
            {
                removeClient();
            }
        };
    } // namespace

    std::unique_ptr<juce::Component> createJUCEWebViewHolder (WebView& view)
    {
        return std::make_unique<Holder> (view.getWindowHandle());
    }
} // namespace plenk::ui
