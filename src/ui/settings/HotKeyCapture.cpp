#include "ui/settings/HotKeyCapture.h"

#include "platform/X11Connection.h"
#include "platform/X11HotKeyService.h"

#include <QHash>

#include <X11/keysym.h>

namespace {

// The key of a symbol that Shift makes on a US layout: what Qt reports for
// Shift+1 is "!", the key is 1.
int unshifted(int qtKey)
{
    static const QHash<int, int> keys {
        {Qt::Key_Exclam, Qt::Key_1}, {Qt::Key_At, Qt::Key_2}, {Qt::Key_NumberSign, Qt::Key_3},
        {Qt::Key_Dollar, Qt::Key_4}, {Qt::Key_Percent, Qt::Key_5}, {Qt::Key_AsciiCircum, Qt::Key_6},
        {Qt::Key_Ampersand, Qt::Key_7}, {Qt::Key_Asterisk, Qt::Key_8}, {Qt::Key_ParenLeft, Qt::Key_9},
        {Qt::Key_ParenRight, Qt::Key_0}, {Qt::Key_Underscore, Qt::Key_Minus}, {Qt::Key_Plus, Qt::Key_Equal},
        {Qt::Key_BraceLeft, Qt::Key_BracketLeft}, {Qt::Key_BraceRight, Qt::Key_BracketRight},
        {Qt::Key_Bar, Qt::Key_Backslash}, {Qt::Key_Colon, Qt::Key_Semicolon}, {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
        {Qt::Key_Less, Qt::Key_Comma}, {Qt::Key_Greater, Qt::Key_Period}, {Qt::Key_Question, Qt::Key_Slash},
        {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft}, {Qt::Key_Backtab, Qt::Key_Tab},
    };
    return keys.value(qtKey, qtKey);
}

} // namespace

int HotKeyCapture::keyCode(int nativeScanCode, int qtKey, int qtModifiers)
{
    return keyCode(nativeScanCode, qtKey, qtModifiers, X11Connection::display() != nullptr);
}

int HotKeyCapture::keyCode(int nativeScanCode, int qtKey, int qtModifiers, bool xServer)
{
    if (isModifier(qtKey))
        return -1;
    if (nativeScanCode > 0 && xServer) {
        const auto code = X11HotKeyService::keyCodeForScanCode(quint32(nativeScanCode));
        return code ? int(*code) : -1;
    }
    // No X server that knows the key (a Wayland session without Xwayland):
    // Qt's own key. Latin-1 keys share their values with X keysyms; the
    // named keys are listed.
    static const QHash<int, unsigned long> named {
        {Qt::Key_Escape, XK_Escape}, {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_Return},
        {Qt::Key_Tab, XK_Tab}, {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Home, XK_Home}, {Qt::Key_End, XK_End}, {Qt::Key_PageUp, XK_Page_Up},
        {Qt::Key_PageDown, XK_Page_Down}, {Qt::Key_Left, XK_Left}, {Qt::Key_Right, XK_Right},
        {Qt::Key_Up, XK_Up}, {Qt::Key_Down, XK_Down},
    };
    const int key = (qtModifiers & Qt::ShiftModifier) || qtKey == Qt::Key_Backtab ? unshifted(qtKey) : qtKey;
    unsigned long sym = 0;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        sym = XK_F1 + (key - Qt::Key_F1);
    else if (key >= 0x20 && key <= 0xff)
        sym = (unsigned long)key;
    else
        sym = named.value(key, 0);
    if (sym == 0)
        return -1;
    const auto code = X11HotKeyService::keyCodeFor(sym);
    return code ? int(*code) : -1;
}

bool HotKeyCapture::isModifier(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

int HotKeyCapture::modifierMask(int qtModifiers)
{
    int mask = 0;
    if (qtModifiers & Qt::MetaModifier)
        mask |= 0x100;
    if (qtModifiers & Qt::ShiftModifier)
        mask |= 0x200;
    if (qtModifiers & Qt::AltModifier)
        mask |= 0x800;
    if (qtModifiers & Qt::ControlModifier)
        mask |= 0x1000;
    return mask;
}
