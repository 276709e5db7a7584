#include "app/A11yAnnounce.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <array>

namespace {

// One accessible element that speaks. It stands under the window it speaks
// for but is none of its children: walking the window's controls never
// meets it.
class Notice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<QObject> host;
    QString text;
    bool shown = false;
};

class NoticeInterface : public QAccessibleObject {
public:
    explicit NoticeInterface(Notice* notice)
        : QAccessibleObject(notice)
    {
    }
    QAccessibleInterface* parent() const override
    {
        // A window without an accessible face of its own (none of ours)
        // leaves the element under the application.
        QObject* host = notice()->host;
        QAccessibleInterface* parent = host ? QAccessible::queryAccessibleInterface(host) : nullptr;
        return parent ? parent : QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? notice()->text : QString(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.invisible = !notice()->shown;
        return st;
    }

private:
    Notice* notice() const { return static_cast<Notice*>(object()); }
};

QAccessibleInterface* noticeFactory(const QString&, QObject* object)
{
    auto* notice = qobject_cast<Notice*>(object);
    return notice ? new NoticeInterface(notice) : nullptr;
}

// A few elements taken in turn: a screen reader reads an element's text a
// moment after its event, and may drop an older event of an element when a
// newer one of the same element is waiting.
std::array<QPointer<Notice>, 4> notices;
size_t nextNotice = 0;
QPointer<Notice> last;

Notice* takeNotice()
{
    static const bool installed = (QAccessible::installFactory(noticeFactory), true);
    Q_UNUSED(installed);
    QPointer<Notice>& slot = notices[nextNotice];
    nextNotice = (nextNotice + 1) % notices.size();
    if (!slot)
        slot = new Notice(QCoreApplication::instance());
    return slot;
}

} // namespace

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

QObject* lastNotice()
{
    return last;
}

void say(const QString& text, bool high)
{
    if (text.isEmpty() || !QCoreApplication::instance())
        return;
    Notice* notice = takeNotice();
    notice->host = announcingElement();
    notice->text = text;
    notice->shown = true;
    last = notice;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(notice, text);
    event.setPoliteness(high ? QAccessible::AnnouncementPoliteness::Assertive
                             : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    // No announcement event before Qt 6.8: a notification that shows itself
    // is spoken, in turn (no screen reader takes a priority from it).
    Q_UNUSED(high);
    QAccessibleEvent event(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
#endif
}

} // namespace A11yAnnounce

#include "A11yAnnounce.moc"
