#pragma once

// Real applications for the desktop tests: the small text-field program in
// tests/programs and xterm. There is no window manager under the test X
// server, so focus() does its part: it gives the window the keyboard focus
// and names it in _NET_ACTIVE_WINDOW on the root window.
#include "platform/RunningApp.h"

#include <QProcess>
#include <QStringList>

#include <functional>

class DesktopTarget {
public:
    ~DesktopTarget();

    // The text-field program with its options (--text, --placeholder,
    // --password, --multi, --copy); false when it did not come up.
    bool startTextField(const QStringList& args = {});
    // xterm, whose window has no accessible text.
    bool startXterm();

    void focus();
    RunningApp app() const;

    // The field's text as the program last reported it.
    QString text() const { return m_text; }
    bool waitForText(const QString& expected, int ms = 3000);

    quint64 window() const { return m_window; }

private:
    QProcess m_process;
    quint64 m_window = 0;
    QString m_text;
    QByteArray m_buffer;
    void readLines();
};

// Runs the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int ms);
void spinFor(int ms);
