// The framework's window system, and with it the display, is only declared with its X headers,
// which must be asked for before the framework is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HeldKeys.h"

#if JUCE_LINUX || JUCE_BSD
#    include <X11/keysym.h>

namespace
{
// Whether any of these key symbols is down in the X server's keyboard map.
bool anyDown (Display* d, const char (&keys)[32], std::initializer_list<KeySym> symbols)
{
    for (const auto symbol : symbols)
    {
        const auto code = XKeysymToKeycode (d, symbol);

        if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0)
            return true;
    }

    return false;
}
} // namespace

namespace HeldKeys
{
bool areDown (const juce::KeyPress& key)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* d = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (d == nullptr)
        return false;

    // The framework makes a key's code of X's key symbol this way.
    const auto extended = juce::KeyPress::F1Key & ~0xff;
    const auto code = key.getKeyCode();
    const auto symbol = (code & extended) != 0 ? (KeySym) (0xff00 | (code & 0xff)) : (KeySym) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);
    const auto mods = key.getModifiers();

    char keys[32] = {};
    XLockDisplay (d);
    XQueryKeymap (d, keys);
    const auto down = anyDown (d, keys, { symbol })
                      && (! mods.isAltDown() || anyDown (d, keys, { XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R }))
                      && (! mods.isCtrlDown() || anyDown (d, keys, { XK_Control_L, XK_Control_R }))
                      && (! mods.isShiftDown() || anyDown (d, keys, { XK_Shift_L, XK_Shift_R }));
    XUnlockDisplay (d);
    return down;
}
} // namespace HeldKeys

#else
namespace HeldKeys
{
bool areDown (const juce::KeyPress& key)
{
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    const auto wanted = key.getModifiers();
    return juce::KeyPress::isKeyCurrentlyDown (key.getKeyCode()) && (! wanted.isAltDown() || mods.isAltDown())
           && (! wanted.isCtrlDown() || mods.isCtrlDown()) && (! wanted.isShiftDown() || mods.isShiftDown());
}
} // namespace HeldKeys
#endif
