#include "FocusAndSize.h"

#include "PageView.h"

#include <algorithm>
#include <cmath>

FocusAndSize::FocusAndSize (WebKitWebView* viewToUse, double desktopScale)
    : view (viewToUse), scale (desktopScale)
{
    focus();
}

void FocusAndSize::setViewSize (int width, int height)
{
    // GTK's pixels are the desktop's logical pixels times GTK's own window scale.
    const auto factor = (scale > 0.0 ? scale : 1.0) / PageView::windowScale();
    gtk_widget_set_size_request (GTK_WIDGET (view), (gint) std::lround (std::clamp (width, 0, 100000) * factor),
                                 (gint) std::lround (std::clamp (height, 0, 100000) * factor));
}

void FocusAndSize::focus()
{
    gtk_widget_grab_focus (GTK_WIDGET (view));
}
