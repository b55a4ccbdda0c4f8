#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

// The session page's view and everything it keeps: its settings, the website data it stores
// (cookies, local storage, IndexedDB) in the client's own data folder, and the window that holds
// it, which the client embeds into its own (XEmbed). The engine draws in software, keeps no cache
// for going back and forth between documents (one page is shown, not browsed), and keeps cookies
// beside its other website data, so that logins outlive a restart.
//
// What the view keeps is the operator's: its folders are the operator's alone (0700, files 0600),
// however the operator's umask would have them.
class PageView final
{
public:
    struct Setup
    {
        bool nativeIntegration = false;
        std::string userScript; // the script that the client's pages find at their start
        double desktopScale = 0.0; // the scale the client draws at; 0 where GTK decides
        std::string dataFolder, cacheFolder;
    };

    explicit PageView (const Setup& setup);
    ~PageView();

    WebKitWebView* view() const noexcept { return webView; }
    WebKitWebContext* context() const noexcept { return webContext; }
    WebKitSettings* settings() const noexcept { return webSettings; }
    WebKitUserContentManager* pageContent() const noexcept { return contentManager; }
    GtkWidget* window() const noexcept { return plug; }

    // A small note over the page's corner (its zoom, as it changes), hidden until shown.
    GtkWidget* note() const noexcept { return noteLabel; }
    unsigned long windowId() const;
    double desktopScale() const noexcept { return scale; }

    // What the operator should hear of how the view's data is kept (a cookie store that cannot be
    // used, say); empty when all is well.
    const std::string& dataProblem() const noexcept { return problem; }

    // Why a cookie store at this path cannot be used (it is no regular file of the operator's, is
    // larger than a cookie store grows, or is no SQLite file); empty where it can, or is not there.
    static std::string unusableCookieStore (const std::string& path);
    static constexpr long long maxCookieStoreBytes = 64ll * 1024 * 1024;

    // How often WebKit's web process measures its own memory against the engine's limits.
    static constexpr double memoryCheckIntervalSeconds = 120.0;

    // GTK's own scale of its windows on the display (1, or 2 where the desktop asks for it).
    static int windowScale();

    // Makes a folder and what is in it the operator's alone; links are not followed.
    static void keepPrivate (const std::string& folder);

    PageView (const PageView&) = delete;
    PageView& operator= (const PageView&) = delete;

private:
    double scale;
    std::string problem;
    WebKitWebsiteDataManager* websiteData = nullptr;
    WebKitWebContext* webContext = nullptr;
    WebKitSettings* webSettings = nullptr;
    WebKitUserContentManager* contentManager = nullptr;
    WebKitWebView* webView = nullptr;
    GtkWidget* plug = nullptr;
    GtkWidget* noteLabel = nullptr;
};
