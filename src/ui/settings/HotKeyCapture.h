#pragma once

#include <QObject>
#include <QQmlEngine>

// Turns a key press of the shortcut recorder into the stored encoding: the
// virtual key code of the settings file and its modifier mask (256 command
// = Super, 512 shift, 2048 option = Alt, 4096 control). QML: the singleton
// HotKeyCapture.
class HotKeyCapture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The key code for a press: by the X server's key (its unshifted
    // symbol) when there is an X server that knows the scan code, else by
    // Qt's own key (a symbol Shift made on a US layout taken back to its
    // key). -1 for keys the settings cannot hold, bare modifiers among them.
    Q_INVOKABLE static int keyCode(int nativeScanCode, int qtKey, int qtModifiers = 0);
    // The same, told whether an X server can name the scan code.
    static int keyCode(int nativeScanCode, int qtKey, int qtModifiers, bool xServer);
    // Whether the key is a modifier alone (Shift, Ctrl, Super, Alt, the
    // locks): a recorder waits on for the key that goes with it.
    Q_INVOKABLE static bool isModifier(int qtKey);
    // The mask for Qt's modifier flags; keypad and other flags are ignored.
    Q_INVOKABLE static int modifierMask(int qtModifiers);
};
