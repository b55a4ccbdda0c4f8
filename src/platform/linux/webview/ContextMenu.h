#pragma once

#include <webkit2/webkit2.h>

// The view's own context menu, as ContextMenuRule has it: what edits and copies, and Reload;
// nothing that navigates; no menu over a page's own.
class ContextMenu final
{
public:
    static void attach (WebKitWebView* view);

private:
    static gboolean offered (WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer);
};
