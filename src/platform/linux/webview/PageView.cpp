#include "PageView.h"

#include "PageBridge.h"

#include <gtk/gtkx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PageView::PageView (const Setup& setup)
    : scale (setup.desktopScale)
{
    // GTK scales pages by the window scale times the font resolution, which it reads from the
    // desktop in its own way; the resolution is set so that the page comes out at the scale the
    // client draws at, whatever the desktop publishes.
    if (scale > 0.0)
    {
        g_object_set (gtk_settings_get_default(), "gtk-xft-dpi", (gint) std::lround (96.0 * 1024.0 * scale / windowScale()), nullptr);
    }

    g_mkdir_with_parents (setup.dataFolder.c_str(), 0700);
    g_mkdir_with_parents (setup.cacheFolder.c_str(), 0700);
    keepPrivate (setup.dataFolder);
    keepPrivate (setup.cacheFolder);

    websiteData = webkit_website_data_manager_new ("base-data-directory", setup.dataFolder.c_str(),
                                                   "base-cache-directory", setup.cacheFolder.c_str(), nullptr);
    // WebKit's web process measures its own memory by reading the whole of /proc/self/smaps, some
    // thirty thousand lines and several milliseconds, every 30 s: most of what a resting page costs.
    // It measures every two minutes here, with the engine's own limits; a machine running short of
    // memory is still noticed at once by the engine's monitor in this process.
    auto* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval (memory, memoryCheckIntervalSeconds);
    webContext = WEBKIT_WEB_CONTEXT (g_object_new (WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", websiteData, "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free (memory);
    webkit_web_context_set_cache_model (webContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    // A cookie store that is not the client's to use is left as it is: cookies then last for the
    // run, and the operator hears why.
    const auto cookies = std::string (setup.dataFolder) + "/cookies.sqlite";
    const auto unusable = unusableCookieStore (cookies);

    if (unusable.empty())
        webkit_cookie_manager_set_persistent_storage (webkit_website_data_manager_get_cookie_manager (websiteData), cookies.c_str(),
                                                      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    else
        problem = "the cookie store " + cookies + " " + unusable + ": it is left as it is, and cookies are kept for this run only";

    webSettings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy (webSettings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_javascript_can_access_clipboard (webSettings, TRUE);

    contentManager = webkit_user_content_manager_new();

    if (setup.nativeIntegration && ! setup.userScript.empty())
    {
        const auto source = std::string (PageBridge::integrationScript()) + setup.userScript;
        auto* script = webkit_user_script_new (source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script (contentManager, script);
        webkit_user_script_unref (script);
    }

    webView = WEBKIT_WEB_VIEW (g_object_ref_sink (g_object_new (WEBKIT_TYPE_WEB_VIEW,
                                                                "web-context", webContext,
                                                                "settings", webSettings,
                                                                "user-content-manager", contentManager,
                                                                nullptr)));

    plug = gtk_plug_new (0);
    auto* scroller = gtk_scrolled_window_new (nullptr, nullptr);

    // The view may be larger than the window that shows it (the client keeps the window small
    // while the page is hidden): the window shows what fits, without scroll bars of its own.
    gtk_scrolled_window_set_policy (GTK_SCROLLED_WINDOW (scroller), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
    gtk_container_add (GTK_CONTAINER (scroller), GTK_WIDGET (webView));

    // The note lies over the page's top right corner, as a browser shows its zoom.
    auto* overlay = gtk_overlay_new();
    gtk_container_add (GTK_CONTAINER (overlay), scroller);
    noteLabel = gtk_label_new ("");
    gtk_widget_set_halign (noteLabel, GTK_ALIGN_END);
    gtk_widget_set_valign (noteLabel, GTK_ALIGN_START);
    gtk_widget_set_margin_top (noteLabel, 12);
    gtk_widget_set_margin_end (noteLabel, 12);
    gtk_widget_set_name (noteLabel, "quorel-note");
    auto* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data (style, "#quorel-note { background: rgba(20, 20, 20, 0.85); color: #ffffff; padding: 8px 14px; border-radius: 6px; font-size: 15px; }", -1, nullptr);
    gtk_style_context_add_provider (gtk_widget_get_style_context (noteLabel), GTK_STYLE_PROVIDER (style), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref (style);
    gtk_overlay_add_overlay (GTK_OVERLAY (overlay), noteLabel);
    gtk_overlay_set_overlay_pass_through (GTK_OVERLAY (overlay), noteLabel, TRUE);
    gtk_container_add (GTK_CONTAINER (plug), overlay);
    gtk_widget_show_all (plug);
    gtk_widget_hide (noteLabel);
}

PageView::~PageView()
{
    gtk_widget_destroy (plug);
    g_object_unref (webView);
    g_object_unref (contentManager);
    g_object_unref (webSettings);
    g_object_unref (webContext);
    g_object_unref (websiteData);
}

int PageView::windowScale()
{
    auto* display = gdk_display_get_default();
    auto* monitor = display != nullptr ? gdk_display_get_primary_monitor (display) : nullptr;

    if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors (display) > 0)
        monitor = gdk_display_get_monitor (display, 0);

    return monitor != nullptr ? std::max (1, gdk_monitor_get_scale_factor (monitor)) : 1;
}

unsigned long PageView::windowId() const
{
    return (unsigned long) gtk_plug_get_id (GTK_PLUG (plug));
}

std::string PageView::unusableCookieStore (const std::string& path)
{
    struct stat info = {};

    if (lstat (path.c_str(), &info) != 0)
        return {};

    if (! S_ISREG (info.st_mode))
        return S_ISLNK (info.st_mode) ? "is a link" : "is no file";

    if (info.st_uid != getuid())
        return "belongs to another user";

    if (info.st_size > maxCookieStoreBytes)
        return "is larger than " + std::to_string (maxCookieStoreBytes / (1024 * 1024)) + " MiB";

    if (info.st_size == 0)
        return {};

    char header[16] = {};
    const auto fd = open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const auto count = fd >= 0 ? read (fd, header, sizeof (header)) : -1;

    if (fd >= 0)
        close (fd);

    if (count != (ssize_t) sizeof (header) || std::memcmp (header, "SQLite format 3", 16) != 0)
        return "is damaged (no SQLite database)";

    return {};
}

void PageView::keepPrivate (const std::string& folder)
{
    struct stat info = {};

    // Only what is the operator's own is touched.
    if (lstat (folder.c_str(), &info) != 0 || info.st_uid != getuid())
        return;

    if (S_ISREG (info.st_mode))
    {
        if ((info.st_mode & 077) != 0)
            chmod (folder.c_str(), info.st_mode & 0700);

        return;
    }

    if (! S_ISDIR (info.st_mode))
        return;

    if ((info.st_mode & 077) != 0)
        chmod (folder.c_str(), info.st_mode & 0700);

    if (auto* dir = opendir (folder.c_str()))
    {
        while (auto* entry = readdir (dir))
        {
            const std::string name = entry->d_name;

            if (name != "." && name != "..")
                keepPrivate (folder + "/" + name);
        }

        closedir (dir);
    }
}
