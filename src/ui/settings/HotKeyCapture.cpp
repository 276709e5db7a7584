#include "ui/settings/HotKeyCapture.h"

#include "platform/X11HotKeyService.h"

#include <QHash>

#include <X11/keysym.h>

int HotKeyCapture::keyCode(int nativeScanCode, int qtKey)
{
    if (nativeScanCode > 0) {
        if (const auto code = X11HotKeyService::keyCodeForScanCode(quint32(nativeScanCode)))
            return int(*code);
        return -1;
    }
    // Without the X server's keyboard: Latin-1 keys share their values with
    // X keysyms; the named keys are listed.
    static const QHash<int, unsigned long> named {
        {Qt::Key_Escape, XK_Escape}, {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_Return},
        {Qt::Key_Tab, XK_Tab}, {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Home, XK_Home}, {Qt::Key_End, XK_End}, {Qt::Key_PageUp, XK_Page_Up},
        {Qt::Key_PageDown, XK_Page_Down}, {Qt::Key_Left, XK_Left}, {Qt::Key_Right, XK_Right},
        {Qt::Key_Up, XK_Up}, {Qt::Key_Down, XK_Down},
    };
    unsigned long sym = 0;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20)
        sym = XK_F1 + (qtKey - Qt::Key_F1);
    else if (qtKey >= 0x20 && qtKey <= 0xff)
        sym = (unsigned long)qtKey;
    else
        sym = named.value(qtKey, 0);
    if (sym == 0)
        return -1;
    const auto code = X11HotKeyService::keyCodeFor(sym);
    return code ? int(*code) : -1;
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
