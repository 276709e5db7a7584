#include "ui/kit/KeyboardFocus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

constexpr double kRoom = 12; // shown above and below the focused control

// Scrolls the view `flickable` (a Flickable or a view built on one) so the
// part `area` (in the flickable's own coordinates) is inside it.
void reveal(QQuickItem* flickable, const QRectF& area)
{
    const double height = flickable->height();
    const double contentHeight = flickable->property("contentHeight").toDouble();
    const double originY = flickable->property("originY").toDouble();
    const double topMargin = flickable->property("topMargin").toDouble();
    const double bottomMargin = flickable->property("bottomMargin").toDouble();
    const double y = flickable->property("contentY").toDouble();
    double wanted = y;
    if (area.top() - kRoom < 0)
        wanted = y + area.top() - kRoom;
    else if (area.bottom() + kRoom > height)
        wanted = y + std::min(area.bottom() + kRoom - height, area.top() - kRoom);
    const double lowest = originY - topMargin;
    const double highest = std::max(lowest, originY + contentHeight + bottomMargin - height);
    wanted = std::clamp(wanted, lowest, highest);
    if (wanted != y)
        flickable->setProperty("contentY", wanted);
}

void follow(QQuickItem* item)
{
    if (!item || !item->isVisible())
        return;
    QRectF area(0, 0, item->width(), item->height());
    QQuickItem* inner = item;
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        // The area as the view shows it now, scrolled into sight.
        reveal(p, inner->mapRectToItem(p, area));
        area = inner->mapRectToItem(p, area);
        inner = p;
    }
}

// Set while a Tab or Shift+Tab is handled: the focus changes then are the
// keyboard's, not a click's or the program's own.
bool tabbing = false;

// The focused control at a key press, and where it sat in the content of
// the view around it: a key that reflows the page (a larger text size) moves
// it there, which scrolling the view does not.
struct KeyedPlace {
    QPointer<QQuickWindow> window;
    QPointer<QQuickItem> item;
    QPointer<QQuickItem> content;
    QPointF at;
    int frames = 0;
};
KeyedPlace keyed;
constexpr int kSettleFrames = 30; // the layout settles within these frames

QQuickItem* viewContent(QQuickItem* item)
{
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p->inherits("QQuickFlickable"))
            return p->property("contentItem").value<QQuickItem*>();
    }
    return nullptr;
}

void noteKeyPress(QQuickWindow* window)
{
    QQuickItem* item = window->activeFocusItem();
    QQuickItem* content = viewContent(item);
    if (!content) {
        keyed = {};
        return;
    }
    keyed = {window, item, content, item->mapToItem(content, QPointF()), 0};
}

// Each frame for a while after a key: the control moved within its view's
// content, so the view scrolls it back into sight.
void afterFrame(QQuickWindow* window)
{
    if (keyed.window != window)
        return;
    if (!keyed.item || !keyed.content || ++keyed.frames > kSettleFrames) {
        keyed = {};
        return;
    }
    const QPointF at = keyed.item->mapToItem(keyed.content, QPointF());
    if ((at - keyed.at).manhattanLength() < 0.5)
        return;
    keyed.at = at;
    if (keyed.item->hasActiveFocus())
        follow(keyed.item);
}

void watch(QWindow* window)
{
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || quick->property("vocelleKeyboardFocus").toBool())
        return;
    quick->setProperty("vocelleKeyboardFocus", true);
    QObject::connect(quick, &QQuickWindow::activeFocusItemChanged, quick, [quick] {
        if (tabbing)
            follow(quick->activeFocusItem());
    });
    // Emitted on this thread once the frame's layout is done.
    QObject::connect(quick, &QQuickWindow::afterAnimating, quick, [quick] { afterFrame(quick); });
}

// Notes the focused control at each key press a window takes.
class KeyReflow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && target->isWindowType()) {
            if (auto* quick = qobject_cast<QQuickWindow*>(target))
                noteKeyPress(quick);
        }
        return false;
    }
};

// Tab out of multi-line text fields.
class TabOut : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || (key->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier)
            return false;
        if (!tabbing) {
            tabbing = true;
            QMetaObject::invokeMethod(qGuiApp, [] { tabbing = false; }, Qt::QueuedConnection);
        }
        if (!target->inherits("QQuickTextEdit"))
            return false;
        auto* field = static_cast<QQuickItem*>(target);
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        QQuickItem* next = field->nextItemInFocusChain(forward);
        if (!next || next == field)
            return false;
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

// Return and Enter press the focused button, as Space does (Qt Quick's
// buttons take only Space). What the button's own QML does with Return (a
// list row opening its editor) comes first, and a sheet's default action
// does not take the key from a focused button.
class ReturnPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (delivering_ || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (!target->inherits("QQuickAbstractButton"))
            return false;
        QPointer<QQuickItem> button = static_cast<QQuickItem*>(target);
        if (!button->isEnabled() || !button->hasActiveFocus())
            return false;
        event->accept();
        if (type == QEvent::ShortcutOverride)
            return true;
        delivering_ = true;
        QCoreApplication::sendEvent(button, event);
        delivering_ = false;
        if (event->isAccepted() || key->isAutoRepeat() || !button)
            return true;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(button, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        if (button)
            QCoreApplication::sendEvent(button, &release);
        event->accept();
        return true;
    }

private:
    bool delivering_ = false;
};

} // namespace

namespace KeyboardFocus {

void install()
{
    static bool installed = false;
    if (installed || !qGuiApp)
        return;
    installed = true;
    qGuiApp->installEventFilter(new TabOut(qGuiApp));
    qGuiApp->installEventFilter(new ReturnPresses(qGuiApp));
    qGuiApp->installEventFilter(new KeyReflow(qGuiApp));
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* window) { watch(window); });
    for (QWindow* window : QGuiApplication::allWindows())
        watch(window);
}

} // namespace KeyboardFocus
