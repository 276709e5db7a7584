#pragma once

#include <QString>

// A cleanup mode chosen for one application.
struct AppStyleRule {
    QString bundleID;   // the application id, lower-cased; the rule's identity
    QString appName;
    QString mode;

    bool operator==(const AppStyleRule&) const = default;
};
