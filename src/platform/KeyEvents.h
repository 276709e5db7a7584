#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Synthesized key events into whatever window has the keyboard focus.
class KeyEvents {
public:
    enum class Key { Control, Shift, V, Return, Insert, Y };

    virtual ~KeyEvents() = default;

    // True when keys can be posted at all (an X server with XTest).
    virtual bool available() = 0;

    // Releases every modifier the user still holds (e.g. from the hot key).
    virtual void releaseHeldModifiers() = 0;

    // Whether the user holds a modifier key down now (false where that
    // cannot be known).
    virtual bool modifiersHeld() { return false; }

    // Posts one key press or release; false when nothing could be posted.
    virtual bool post(Key key, bool down) = 0;

    // Pushes posted events out to the server.
    virtual void flush() = 0;

    // Types the start of `text` as key presses, characters the keyboard
    // layout lacks on spare keys borrowed for them; returns how many UTF-16
    // units were typed (fewer when the spare keys ran out or a character has
    // no key at all, 0 when nothing could be typed). A line break goes out
    // as Shift+Return, which adds a line where Return alone would send the
    // text (a chat) or run it (a terminal); tabs as Tab; other control
    // characters are skipped. The borrowed keys stay as they are until
    // releaseSpareKeys(): give the target a moment to read them first.
    virtual qsizetype typeText(const QString& text)
    {
        Q_UNUSED(text);
        return 0;
    }
    virtual void releaseSpareKeys() {}

    // Whether every character of `text` has a key typeText() can press; true
    // where that cannot be told, or where missing keys are borrowed.
    virtual bool canType(const QString& text)
    {
        Q_UNUSED(text);
        return true;
    }

    // Whether the keyboard layout in use has a key of its own for a chord's
    // letter (V, Y); false where the letter would go on a borrowed key or
    // only by its place, which not every program takes for the chord. True
    // where that cannot be told.
    virtual bool layoutHasKey(Key key)
    {
        Q_UNUSED(key);
        return true;
    }

    // Whether every key posted so far has reached the desktop, once it has
    // answered for them (where posting is asynchronous, this waits for the
    // keys still on their way); false when it refused any of them.
    virtual QCoro::Task<bool> delivered() { co_return true; }

    // True where a paste cannot work because no program without the focus
    // can offer the clipboard (GNOME on Wayland): the text is typed instead.
    virtual bool typesInsteadOfPasting() { return false; }
};
