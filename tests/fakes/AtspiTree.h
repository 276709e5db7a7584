#pragma once

// Reading a running application's accessible tree over AT-SPI, for the tests
// that drive the real program on the test desktop.
#include <QString>

#undef signals
#include <atspi/atspi.h>

#include <functional>

namespace AtspiTree {

// Calls into another application wait up to `ms` (libatspi gives up after
// 0.8 s, which a loaded machine exceeds). The process-wide setting: the
// product's own accessibility layer, where a test uses it, sets its shorter
// ones again.
inline void patientCalls(int ms)
{
    atspi_set_timeout(ms, ms);
}

inline QString nameOf(AtspiAccessible* acc)
{
    gchar* n = atspi_accessible_get_name(acc, nullptr);
    const QString name = n ? QString::fromUtf8(n) : QString();
    g_free(n);
    return name;
}

// The application of process `pid` on the accessibility bus (a new
// reference), or nullptr.
inline AtspiAccessible* appOf(qint64 pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible* found = nullptr;
    const gint n = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < n && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (qint64(atspi_accessible_get_process_id(app, nullptr)) == pid)
            found = app;
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

// Depth-first walk; `visit` returns false to skip an element's children.
inline void walk(AtspiAccessible* acc, const std::function<bool(AtspiAccessible*)>& visit, int depth = 0)
{
    if (depth > 40 || !visit(acc))
        return;
    const gint n = atspi_accessible_get_child_count(acc, nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(acc, i, nullptr);
        if (!child)
            continue;
        walk(child, visit, depth + 1);
        g_object_unref(child);
    }
}

} // namespace AtspiTree
