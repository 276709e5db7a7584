#pragma once

// Synthesized key events into whatever window has the keyboard focus.
class KeyEvents {
public:
    enum class Key { Control, Shift, V, Return };

    virtual ~KeyEvents() = default;

    // True when keys can be posted at all (an X server with XTest).
    virtual bool available() = 0;

    // Releases every modifier the user still holds (e.g. from the hot key).
    virtual void releaseHeldModifiers() = 0;

    // Posts one key press or release; false when nothing could be posted.
    virtual bool post(Key key, bool down) = 0;

    // Pushes posted events out to the server.
    virtual void flush() = 0;
};
