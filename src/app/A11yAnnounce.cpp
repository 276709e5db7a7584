#include "app/A11yAnnounce.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace A11yAnnounce {

QObject* announcingElement()
{
    if (qGuiApp) {
        if (QWindow* focus = QGuiApplication::focusWindow())
            return focus;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->objectName() == QLatin1String("main"))
                return w;
        }
    }
    return QCoreApplication::instance();
}

void say(const QString& text, bool high)
{
    if (text.isEmpty())
        return;
    QObject* element = announcingElement();
    if (!element)
        return;
    // Qt 6.4 has no announcement event. A value change carrying the text
    // is the nearest event the accessibility bridges pass on; they have no
    // priority to give it, so `high` cannot be expressed.
    Q_UNUSED(high);
    QAccessibleValueChangeEvent event(element, text);
    QAccessible::updateAccessibility(&event);
}

} // namespace A11yAnnounce
