#pragma once

#include <QString>

// Another application as the desktop reports it: process id, display name,
// application id (desktop-file id or lower-cased WM_CLASS class) and its
// window.
struct RunningApp {
    qint64 pid = 0;
    QString name;
    QString appId;
    quint64 window = 0;

    bool operator==(const RunningApp&) const = default;
};
