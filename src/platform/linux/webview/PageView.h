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
    unsigned long windowId() const;
    double desktopScale() const noexcept { return scale; }

    // GTK's own scale of its windows on the display (1, or 2 where the desktop asks for it).
    static int windowScale();

    // Makes a folder and what is in it the operator's alone; links are not followed.
    static void keepPrivate (const std::string& folder);

    PageView (const PageView&) = delete;
    PageView& operator= (const PageView&) = delete;

private:
    double scale;
    WebKitWebsiteDataManager* websiteData = nullptr;
    WebKitWebContext* webContext = nullptr;
    WebKitSettings* webSettings = nullptr;
    WebKitUserContentManager* contentManager = nullptr;
    WebKitWebView* webView = nullptr;
    GtkWidget* plug = nullptr;
};
