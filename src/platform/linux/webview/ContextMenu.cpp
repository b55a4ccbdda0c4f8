/*
 * Edits the engine's context menu as ContextMenuRule decides. kindOf sorts each WebKit item into
 * one of the rule's kinds, and offered collects the items and their kinds in menu order. It then
 * asks decide, removes what is not kept and appends Select All where it is missing. attach
 * connects offered for each view, with this menu as its data.
 */
#include "ContextMenu.h"

#include "ContextMenuRule.h"

#include <vector>

namespace
{
ContextMenuRule::Item kindOf (WebKitContextMenuItem* item)
{
    // Separators are told apart first; everything else goes by its stock action.
    if (webkit_context_menu_item_is_separator (item))
        return ContextMenuRule::Item::separator;

    // Any stock action not listed here counts as other and is kept.
    switch (webkit_context_menu_item_get_stock_action (item))
    {
        case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
        case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
        case WEBKIT_CONTEXT_MENU_ACTION_STOP:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
            return ContextMenuRule::Item::navigates;

        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
            return ContextMenuRule::Item::selectAll;

        default:
            return ContextMenuRule::Item::other;
    }
}
} // namespace

void ContextMenu::attach (WebKitWebView* view)
{
    g_signal_connect (view, "context-menu", G_CALLBACK (offered), this);
}

gboolean ContextMenu::offered (WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer self)
{
    // Handled: nothing shows.
    if (static_cast<ContextMenu*> (self)->showMode)
        return TRUE;

    // Parallel to kinds, index for index, as outcome.keep is.
    std::vector<WebKitContextMenuItem*> items;
    std::vector<ContextMenuRule::Item> kinds;

    // The list is walked whole before anything is removed, since removing changes it.
    for (auto* item = webkit_context_menu_get_items (menu); item != nullptr; item = item->next)
    {
        items.push_back (static_cast<WebKitContextMenuItem*> (item->data));
        kinds.push_back (kindOf (items.back()));
    }

    // An empty menu, which is what a page with its own menu gets, comes back with show false.
    const auto outcome = ContextMenuRule::decide (kinds);

    // Handled: nothing shows.
    if (! outcome.show)
        return TRUE;

    for (size_t i = 0; i < items.size(); ++i)
        if (! outcome.keep[i])
            webkit_context_menu_remove (menu, items[i]);

    if (outcome.addSelectAll)
        webkit_context_menu_append (menu, webkit_context_menu_item_new_from_stock_action (WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL));

    // FALSE lets the engine show the edited menu.
    return FALSE;
}
