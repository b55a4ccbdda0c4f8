#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The page's view is the one widget of its window that takes keys, from the start: whenever the
// window gets the keyboard (the client gives it when the page is shown), keys go to the page, as
// they do after a click into it. And the page is laid out at the size the view has in the client,
// whether or not the window has that size yet: the client keeps the window small while the page is
// hidden (or not yet shown), and a page that lays itself out as it loads must never see that size.
class FocusAndSize final
{
public:
    FocusAndSize (WebKitWebView* view, double desktopScale);

    // The view's size in the client's logical pixels.
    void setViewSize (int width, int height);
    void focus();

private:
    WebKitWebView* view;
    double scale;
};
