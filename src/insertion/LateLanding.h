#pragma once

#include <functional>

// A paste whose target had not taken the text when the outcome was given
// (a window busy for a few seconds takes it later). Whoever holds it hears
// once, on the main thread, when the text did arrive after all; the watch
// behind it ends when nobody holds it any more.
class LateLanding {
public:
    void onLanded(std::function<void()> handler)
    {
        m_handler = std::move(handler);
        if (m_landed && m_handler)
            m_handler();
    }

    bool landed() const { return m_landed; }

    void land()
    {
        if (m_landed)
            return;
        m_landed = true;
        if (m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
    bool m_landed = false;
};
