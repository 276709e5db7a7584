#include "platform/InProcessAccessibility.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QVariant>

namespace {

class OwnField final : public AccessibleElement {
public:
    explicit OwnField(QObject* item) : item(item) {}
    QPointer<QObject> item;
};

QObject* ownItem(const AccessibleRef& element)
{
    auto* own = dynamic_cast<OwnField*>(element.get());
    return own ? own->item.data() : nullptr;
}

bool isOwn(const AccessibleRef& element)
{
    return dynamic_cast<OwnField*>(element.get()) != nullptr;
}

// A Qt Quick text item: the properties and methods TextInput and TextEdit
// (and the controls built on them) share.
bool isTextItem(QObject* item)
{
    if (!item)
        return false;
    const QMetaObject* meta = item->metaObject();
    return meta->indexOfProperty("cursorPosition") >= 0 && meta->indexOfProperty("selectionStart") >= 0
        && meta->indexOfProperty("length") >= 0 && meta->indexOfMethod("getText(int,int)") >= 0
        && meta->indexOfMethod("insert(int,QString)") >= 0 && meta->indexOfMethod("remove(int,int)") >= 0;
}

bool isPassword(QObject* item)
{
    // TextInput's echo mode: anything but Normal hides the text.
    const QVariant echo = item->property("echoMode");
    return echo.isValid() && echo.toInt() != 0;
}

// The element's text item, where its text may be read.
QObject* readableItem(const AccessibleRef& element)
{
    QObject* item = ownItem(element);
    return isTextItem(item) && !isPassword(item) ? item : nullptr;
}

int intProperty(QObject* item, const char* name)
{
    return item->property(name).toInt();
}

// Calls a handler on each emission of one signal of an item; dies with it.
class Relay final : public QObject {
    Q_OBJECT
public:
    Relay(QObject* item, std::function<void()> handler)
        : QObject(item)
        , m_handler(std::move(handler))
    {
    }

public Q_SLOTS:
    void fire()
    {
        if (m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

} // namespace

InProcessAccessibility::InProcessAccessibility(Accessibility& others)
    : m_others(others)
{
}

InProcessAccessibility::~InProcessAccessibility()
{
    for (const QPointer<QObject>& relay : std::as_const(m_watches))
        delete relay.data();
}

AccessibleRef InProcessAccessibility::focusedElement(qint64 pid)
{
    if (pid != QCoreApplication::applicationPid())
        return m_others.focusedElement(pid);
    // What has the keyboard in our window that has it, if one of ours has.
    QObject* focused = QGuiApplication::focusWindow() ? QGuiApplication::focusObject() : nullptr;
    return focused ? std::make_shared<OwnField>(focused) : AccessibleRef {};
}

bool InProcessAccessibility::hasApplication(qint64 pid)
{
    return pid == QCoreApplication::applicationPid() || m_others.hasApplication(pid);
}

qint64 InProcessAccessibility::processId(const AccessibleRef& element)
{
    if (isOwn(element))
        return ownItem(element) ? QCoreApplication::applicationPid() : 0;
    return m_others.processId(element);
}

bool InProcessAccessibility::exposesValue(const AccessibleRef& element)
{
    if (!isOwn(element))
        return m_others.exposesValue(element);
    return readableItem(element) != nullptr;
}

bool InProcessAccessibility::takesText(const AccessibleRef& element)
{
    if (!isOwn(element))
        return m_others.takesText(element);
    QObject* item = ownItem(element);
    return isTextItem(item) && !item->property("readOnly").toBool();
}

bool InProcessAccessibility::isTerminal(const AccessibleRef& element)
{
    return !isOwn(element) && m_others.isTerminal(element);
}

// Our own fields are never typed into: told by the bus's side only.
bool InProcessAccessibility::isSingleLine(const AccessibleRef& element)
{
    return !isOwn(element) && m_others.isSingleLine(element);
}

bool InProcessAccessibility::hasFocus(const AccessibleRef& element)
{
    return isOwn(element) || m_others.hasFocus(element);
}

bool InProcessAccessibility::isPressable(const AccessibleRef& element)
{
    if (!isOwn(element))
        return m_others.isPressable(element);
    // Buttons, check boxes, switches, tabs and menu items alike.
    QObject* item = ownItem(element);
    return item && item->inherits("QQuickAbstractButton");
}

std::optional<QString> InProcessAccessibility::value(const AccessibleRef& element)
{
    if (!isOwn(element))
        return m_others.value(element);
    QObject* item = readableItem(element);
    if (!item)
        return std::nullopt;
    // The plain text, whatever the item's text format.
    QString text;
    if (!QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                   Q_ARG(int, intProperty(item, "length"))))
        return std::nullopt;
    return text;
}

std::optional<QString> InProcessAccessibility::placeholder(const AccessibleRef& element)
{
    if (!isOwn(element))
        return m_others.placeholder(element);
    QObject* item = ownItem(element);
    const QVariant text = item ? item->property("placeholderText") : QVariant();
    return text.isValid() ? std::optional<QString>(text.toString()) : std::nullopt;
}

std::optional<TextRange> InProcessAccessibility::selectedRange(const AccessibleRef& element)
{
    if (!isOwn(element))
        return m_others.selectedRange(element);
    QObject* item = readableItem(element);
    if (!item)
        return std::nullopt;
    const int start = intProperty(item, "selectionStart");
    const int end = intProperty(item, "selectionEnd");
    if (end > start)
        return TextRange {start, end - start};
    return TextRange {intProperty(item, "cursorPosition"), 0};
}

std::optional<QString> InProcessAccessibility::selectedText(const AccessibleRef& element)
{
    if (!isOwn(element))
        return m_others.selectedText(element);
    QObject* item = readableItem(element);
    if (!item)
        return std::nullopt;
    return item->property("selectedText").toString();
}

bool InProcessAccessibility::replaceText(const AccessibleRef& element, TextRange range, const QString& text)
{
    if (!isOwn(element))
        return m_others.replaceText(element, range, text);
    QObject* item = ownItem(element);
    if (!takesText(element) || range.location < 0 || range.length < 0
        || range.location + range.length > intProperty(item, "length"))
        return false;
    return QMetaObject::invokeMethod(item, "remove", Q_ARG(int, range.location),
                                     Q_ARG(int, range.location + range.length))
        && QMetaObject::invokeMethod(item, "insert", Q_ARG(int, range.location), Q_ARG(QString, text));
}

bool InProcessAccessibility::setCaret(const AccessibleRef& element, int position)
{
    if (!isOwn(element))
        return m_others.setCaret(element, position);
    QObject* item = ownItem(element);
    return isTextItem(item) && item->setProperty("cursorPosition", position);
}

int InProcessAccessibility::watch(const AccessibleRef& element, const char* signal, std::function<void()> onChange)
{
    QObject* item = ownItem(element);
    if (!item)
        return 0;
    const int index = item->metaObject()->indexOfSignal(signal);
    if (index < 0)
        return 0;
    auto* relay = new Relay(item, std::move(onChange));
    const QMetaObject::Connection c = QObject::connect(
        item, item->metaObject()->method(index), relay, relay->metaObject()->method(relay->metaObject()->indexOfSlot("fire()")));
    if (!c) {
        delete relay;
        return 0;
    }
    const int id = m_nextWatch--;
    m_watches.insert(id, relay);
    return id;
}

int InProcessAccessibility::watchTextChanged(const AccessibleRef& element, std::function<void()> onChange)
{
    if (!isOwn(element))
        return m_others.watchTextChanged(element, std::move(onChange));
    return watch(element, "textChanged()", std::move(onChange));
}

int InProcessAccessibility::watchCaretMoved(const AccessibleRef& element, std::function<void()> onMove)
{
    if (!isOwn(element))
        return m_others.watchCaretMoved(element, std::move(onMove));
    return watch(element, "cursorPositionChanged()", std::move(onMove));
}

void InProcessAccessibility::unwatch(int watchId)
{
    if (watchId > 0) {
        m_others.unwatch(watchId);
        return;
    }
    // Its relay ends the connection as it goes.
    delete m_watches.take(watchId).data();
}

#include "InProcessAccessibility.moc"
