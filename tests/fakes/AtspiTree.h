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

// What the accessibility bus shows, for a failure message: each
// application with its process (only that of `pid` when given), and its
// named elements with their roles, states and actions.
inline QString outline(qint64 pid = 0)
{
    const int depth = 40;
    QString out;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return QStringLiteral("(no accessibility bus)");
    const gint n = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (pid && qint64(atspi_accessible_get_process_id(app, nullptr)) != pid) {
            g_object_unref(app);
            continue;
        }
        out += QStringLiteral("%1 (pid %2)\n").arg(nameOf(app)).arg(atspi_accessible_get_process_id(app, nullptr));
        std::function<void(AtspiAccessible*, int)> visit = [&](AtspiAccessible* acc, int level) {
            const gint count = atspi_accessible_get_child_count(acc, nullptr);
            for (gint c = 0; c < count; ++c) {
                AtspiAccessible* child = atspi_accessible_get_child_at_index(acc, c, nullptr);
                if (!child)
                    continue;
                const QString name = nameOf(child);
                if (!name.isEmpty()) {
                    gchar* role = atspi_accessible_get_role_name(child, nullptr);
                    out += QString(level * 2, QLatin1Char(' ')) + QString::fromUtf8(role ? role : "?")
                        + QStringLiteral(" \"") + name + QLatin1Char('"');
                    g_free(role);
                    if (AtspiStateSet* states = atspi_accessible_get_state_set(child)) {
                        if (atspi_state_set_contains(states, ATSPI_STATE_CHECKED))
                            out += QStringLiteral(" checked");
                        if (!atspi_state_set_contains(states, ATSPI_STATE_SENSITIVE))
                            out += QStringLiteral(" insensitive");
                        if (atspi_state_set_contains(states, ATSPI_STATE_ACTIVE))
                            out += QStringLiteral(" active");
                        if (atspi_state_set_contains(states, ATSPI_STATE_FOCUSED))
                            out += QStringLiteral(" focused");
                        if (!atspi_state_set_contains(states, ATSPI_STATE_SHOWING))
                            out += QStringLiteral(" not-showing");
                        g_object_unref(states);
                    }
                    if (AtspiAction* action = atspi_accessible_get_action_iface(child)) {
                        const gint actions = atspi_action_get_n_actions(action, nullptr);
                        for (gint a = 0; a < actions; ++a) {
                            gchar* n = atspi_action_get_action_name(action, a, nullptr);
                            out += QStringLiteral(" [%1]").arg(QString::fromUtf8(n ? n : ""));
                            g_free(n);
                        }
                        g_object_unref(action);
                    }
                    out += QLatin1Char('\n');
                }
                if (level < depth)
                    visit(child, level + 1);
                g_object_unref(child);
            }
        };
        visit(app, 1);
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return out;
}

} // namespace AtspiTree
