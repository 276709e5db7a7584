#pragma once

#include <QString>

// Synthesized key events into whatever window has the keyboard focus.
class KeyEvents {
public:
    enum class Key { Control, Shift, V, Return, Insert, Y };

    virtual ~KeyEvents() = default;

    // True when keys can be posted at all (an X server with XTest).
    virtual bool available() = 0;

    // Releases every modifier the user still holds (e.g. from the hot key).
    virtual void releaseHeldModifiers() = 0;

    // Posts one key press or release; false when nothing could be posted.
    virtual bool post(Key key, bool down) = 0;

    // Pushes posted events out to the server.
    virtual void flush() = 0;

    // Types the start of `text` as key presses, characters the keyboard
    // layout lacks on spare keys borrowed for them; returns how many UTF-16
    // units were typed (fewer when the spare keys ran out, 0 when nothing
    // could be typed). Line breaks go out as Return, tabs as Tab, other
    // control characters are skipped. The borrowed keys stay as they are
    // until releaseSpareKeys(): give the target a moment to read them first.
    virtual qsizetype typeText(const QString& text)
    {
        Q_UNUSED(text);
        return 0;
    }
    virtual void releaseSpareKeys() {}

    // True where a paste cannot work because no program without the focus
    // can offer the clipboard (GNOME on Wayland): the text is typed instead.
    virtual bool typesInsteadOfPasting() { return false; }
};
