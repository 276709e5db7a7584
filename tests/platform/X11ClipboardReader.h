#pragma once

// A clipboard manager's reader on the test X server (as Klipper, CopyQ or
// clipit read): fetches every new clipboard content at once, from an X
// client of its own, for as long as it lives.
#include <atomic>
#include <thread>

class X11ClipboardReader {
public:
    X11ClipboardReader();
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // Whether it watches the clipboard (false without an X server).
    bool running() const { return watching_; }
    // How many contents it has read.
    int reads() const { return reads_; }

private:
    void run();

    std::thread thread_;
    std::atomic<bool> stop_ {false};
    std::atomic<bool> watching_ {false};
    std::atomic<bool> started_ {false};
    std::atomic<int> reads_ {0};
};
