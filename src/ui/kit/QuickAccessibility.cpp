#include "ui/kit/QuickAccessibility.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace {

// Set on an off-screen window while its frames are on show elsewhere.
constexpr const char* kOnShow = "vocelleOnShow";

bool shownElsewhere(const QQuickWindow* window)
{
    return window && !window->isVisible() && window->property(kOnShow).toBool();
}

// Scroll bars and scroll indicators are left out as well: they have no
// name to say, and the keyboard focus scrolls what it reaches into view.
bool onShow(const QQuickItem* item)
{
    return item->isVisible() && !qFuzzyIsNull(item->opacity()) && !item->inherits("QQuickScrollBar")
        && !item->inherits("QQuickScrollIndicator");
}

QList<QQuickItem*> shownOnly(QList<QQuickItem*> items)
{
    items.removeIf([](const QQuickItem* item) { return !onShow(item); });
    return items;
}

// The nearest accessible items under `item`, as Qt Quick finds them.
void accessibleChildren(QQuickItem* item, QList<QQuickItem*>* out)
{
    const QList<QQuickItem*> kids = item->childItems();
    for (QQuickItem* child : kids) {
        if (QQuickItemPrivate::get(child)->isAccessible)
            out->append(child);
        else
            accessibleChildren(child, out);
    }
}

QAccessibleInterface* childIn(const QList<QQuickItem*>& items, int index)
{
    return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items.at(index)) : nullptr;
}

int indexIn(const QList<QQuickItem*>& items, const QAccessibleInterface* iface)
{
    if (!iface || !iface->isValid())
        return -1;
    return int(items.indexOf(qobject_cast<QQuickItem*>(iface->object())));
}

class ShownOnlyItem : public QAccessibleQuickItem {
public:
    explicit ShownOnlyItem(QQuickItem* item)
        : QAccessibleQuickItem(item)
    {
        // Qt Quick tells no one when an item is enabled or disabled.
        if (item->property("vocelleSaysEnabled").toBool())
            return;
        item->setProperty("vocelleSaysEnabled", true);
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            changed.focusable = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    // A control that is not enabled says so, and takes no focus.
    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleQuickItem::state();
        if (st.invisible && shownElsewhere(item()->window()) && onShow(item()) && !rect().isEmpty())
            st.invisible = false;
        if (!item()->isEnabled()) {
            st.disabled = true;
            st.focusable = false;
        }
        return st;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleQuickItem::actionNames();
        // Every button can be pressed, a menu's items too (offered only
        // "SetFocus" otherwise).
        if (item()->inherits("QQuickAbstractButton") && !names.contains(QAccessibleActionInterface::pressAction()))
            names.prepend(QAccessibleActionInterface::pressAction());
        names.removeDuplicates();
        const qsizetype press = names.indexOf(QAccessibleActionInterface::pressAction());
        if (press > 0)
            names.move(press, 0);
        return names;
    }

    void doAction(const QString& name) override
    {
        QQuickItem* button = item();
        const bool click = name == QAccessibleActionInterface::pressAction()
            || (name == QAccessibleActionInterface::toggleAction() && button->property("checkable").toBool());
        if (!click || !button->inherits("QQuickAbstractButton")) {
            QAccessibleQuickItem::doAction(name);
            return;
        }
        // What QML says the action does comes first.
        if (QQuickAccessibleAttached* attached = QQuickAccessibleAttached::attachedProperties(button);
            attached && attached->doAction(name))
            return;
        if (!button->isEnabled())
            return;
        if (button->property("checkable").toBool()) {
            QMetaObject::invokeMethod(button, "toggle");
            QMetaObject::invokeMethod(button, "toggled");
        }
        QMetaObject::invokeMethod(button, "clicked");
    }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override { return childIn(children(), index); }
    int indexOfChild(const QAccessibleInterface* iface) const override { return indexIn(children(), iface); }

private:
    QList<QQuickItem*> children() const
    {
        QList<QQuickItem*> kids = shownOnly(childItems());
        // A control's own label is its name already.
        if (isControl(role())) {
            kids.removeIf([](QQuickItem* kid) {
                const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(kid);
                return iface && iface->role() == QAccessible::StaticText;
            });
        }
        return kids;
    }
    static bool isControl(QAccessible::Role r)
    {
        switch (r) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::Link:
        case QAccessible::PageTab:
            return true;
        default:
            return false;
        }
    }
};

class ShownOnlyWindow : public QAccessibleQuickWindow {
public:
    explicit ShownOnlyWindow(QQuickWindow* window)
        : QAccessibleQuickWindow(window)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleQuickWindow::state();
        if (shownElsewhere(static_cast<QQuickWindow*>(object())))
            st.invisible = false;
        return st;
    }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override { return childIn(children(), index); }
    int indexOfChild(const QAccessibleInterface* iface) const override { return indexIn(children(), iface); }

private:
    QList<QQuickItem*> children() const
    {
        auto* window = static_cast<QQuickWindow*>(object());
        if (!window || !window->contentItem())
            return {};
        QList<QQuickItem*> kids;
        accessibleChildren(window->contentItem(), &kids);
        return shownOnly(kids);
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    if (!object)
        return nullptr;
    if (auto* window = qobject_cast<QQuickWindow*>(object))
        return new ShownOnlyWindow(window);
    // Pages keep the interface the controls library gives them.
    if (object->inherits("QQuickPage"))
        return nullptr;
    if (object->isQuickItemType()) {
        auto* item = static_cast<QQuickItem*>(object);
        if (!QQuickItemPrivate::get(item)->isAccessible)
            return nullptr;
        return new ShownOnlyItem(item);
    }
    return nullptr;
}

} // namespace

namespace QuickAccessibility {

void install()
{
    // The factory asked last is the one installed first: take ours out and
    // put it back, so it stands in front of any installed since.
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
}

void setOnShow(QQuickWindow* window, bool shown)
{
    if (!window || window->property(kOnShow).toBool() == shown)
        return;
    window->setProperty(kOnShow, shown);
    // Told of the window and of everything in it that is on show.
    QAccessible::State changed;
    changed.invisible = true;
    QList<QObject*> told {window};
    QList<QQuickItem*> items;
    if (window->contentItem())
        accessibleChildren(window->contentItem(), &items);
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeFirst();
        if (!onShow(item))
            continue;
        told.append(item);
        accessibleChildren(item, &items);
    }
    for (QObject* object : std::as_const(told)) {
        QAccessibleStateChangeEvent event(object, changed);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace QuickAccessibility
