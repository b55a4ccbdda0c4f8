#include "FocusAndSize.h"

#include "PageView.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cmath>

FocusAndSize::FocusAndSize (WebKitWebView* viewToUse, GtkWidget* window, double desktopScale)
    : view (viewToUse), scale (desktopScale)
{
    g_signal_connect (window, "key-press-event", G_CALLBACK (keyPressed), this);
    g_signal_connect (window, "focus", G_CALLBACK (focusMoving), this);
    g_signal_connect (view, "authenticate", G_CALLBACK (questionComing), this);
    g_signal_connect (view, "script-dialog", G_CALLBACK (questionComing), this);
    focus();
}

FocusAndSize::~FocusAndSize()
{
    if (pendingQuestionFocus != 0)
        g_source_remove (pendingQuestionFocus);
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
    // An engine's question inside the view keeps the keyboard it has.
    auto* window = gtk_widget_get_toplevel (GTK_WIDGET (view));
    auto* focused = GTK_IS_WINDOW (window) ? gtk_window_get_focus (GTK_WINDOW (window)) : nullptr;

    if (focused != nullptr && gtk_widget_is_ancestor (focused, GTK_WIDGET (view)))
        return;

    gtk_widget_grab_focus (GTK_WIDGET (view));
}

gboolean FocusAndSize::focusMoving (GtkWidget*, GtkDirectionType direction, gpointer self)
{
    // The engine moves the window's focus on when Tab leaves the page's last element. Kept in the
    // view, the page has no element focused, and the next Tab starts again from its first.
    auto& focus = *static_cast<FocusAndSize*> (self);
    const auto byTab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
    return byTab && ! focus.tabLeaves && gtk_widget_has_focus (GTK_WIDGET (focus.view));
}

gboolean FocusAndSize::questionComing (WebKitWebView*, gpointer, gpointer self)
{
    // The engine makes its question once this signal is through: the keyboard goes to it then.
    auto& focus = *static_cast<FocusAndSize*> (self);

    if (focus.pendingQuestionFocus == 0)
        focus.pendingQuestionFocus = g_idle_add (focusQuestion, self);

    return FALSE;
}

gboolean FocusAndSize::focusQuestion (gpointer self)
{
    auto& focus = *static_cast<FocusAndSize*> (self);
    focus.pendingQuestionFocus = 0;

    // The view's own child widgets are the engine's questions.
    GtkWidget* question = nullptr;
    gtk_container_forall (
        GTK_CONTAINER (focus.view), [] (GtkWidget* child, gpointer found) {
        if (gtk_widget_get_visible (child))
            *static_cast<GtkWidget**> (found) = child; }, &question);

    if (question == nullptr)
        return G_SOURCE_REMOVE;

    // Where the engine gave the keyboard to one of its controls, it stays there.
    auto* window = gtk_widget_get_toplevel (GTK_WIDGET (focus.view));
    auto* focused = GTK_IS_WINDOW (window) ? gtk_window_get_focus (GTK_WINDOW (window)) : nullptr;

    if (focused != nullptr && gtk_widget_is_ancestor (focused, question))
        return G_SOURCE_REMOVE;

    // Its first field where it has one (a login's user name), else its first control.
    const auto controls = controlsOf (question);
    const auto field = std::find_if (controls.begin(), controls.end(), [] (GtkWidget* control) { return GTK_IS_ENTRY (control); });

    if (field != controls.end())
        gtk_widget_grab_focus (*field);
    else if (! controls.empty())
        gtk_widget_grab_focus (controls.front());

    return G_SOURCE_REMOVE;
}

gboolean FocusAndSize::keyPressed (GtkWidget* window, GdkEventKey* key, gpointer self)
{
    auto* view = GTK_WIDGET (static_cast<FocusAndSize*> (self)->view);
    const auto tab = key->keyval == GDK_KEY_Tab || key->keyval == GDK_KEY_ISO_Left_Tab || key->keyval == GDK_KEY_KP_Tab;
    auto* focused = gtk_window_get_focus (GTK_WINDOW (window));

    if (! tab || focused == nullptr || focused == view || ! gtk_widget_is_ancestor (focused, view))
        return FALSE;

    // The engine's question: the widget of the view's that holds the focused one.
    auto* question = focused;

    while (gtk_widget_get_parent (question) != view)
        question = gtk_widget_get_parent (question);

    // From control to control as they are laid out, round, from either end.
    const auto controls = controlsOf (question);

    if (controls.empty())
        return TRUE;

    const auto backwards = (key->state & GDK_SHIFT_MASK) != 0 || key->keyval == GDK_KEY_ISO_Left_Tab;
    const auto at = std::find (controls.begin(), controls.end(), focused);
    auto index = at == controls.end() ? (backwards ? controls.size() - 1 : 0) : (size_t) (at - controls.begin());

    if (at != controls.end())
        index = backwards ? (index + controls.size() - 1) % controls.size() : (index + 1) % controls.size();

    gtk_widget_grab_focus (controls[index]);
    return TRUE;
}

std::vector<GtkWidget*> FocusAndSize::controlsOf (GtkWidget* question)
{
    std::vector<GtkWidget*> controls;
    collectControls (question, controls);

    // As they are laid out, row by row: containers keep their children in no such order.
    const auto place = [] (GtkWidget* control) {
        GtkAllocation at {};
        gtk_widget_get_allocation (control, &at);
        return std::pair { at.y, at.x };
    };

    std::stable_sort (controls.begin(), controls.end(), [&] (GtkWidget* a, GtkWidget* b) { return place (a) < place (b); });
    return controls;
}

void FocusAndSize::collectControls (GtkWidget* widget, std::vector<GtkWidget*>& controls)
{
    if (! gtk_widget_get_visible (widget) || ! gtk_widget_get_sensitive (widget))
        return;

    if (gtk_widget_get_can_focus (widget) && (GTK_IS_BUTTON (widget) || ! GTK_IS_CONTAINER (widget)))
    {
        controls.push_back (widget);
        return;
    }

    if (GTK_IS_CONTAINER (widget))
        gtk_container_forall (
            GTK_CONTAINER (widget), [] (GtkWidget* child, gpointer into) { collectControls (child, *static_cast<std::vector<GtkWidget*>*> (into)); }, &controls);
}
