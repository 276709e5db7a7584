#pragma once

// A running application's accessible tree, read afresh each time and driven
// the way a screen-reader user drives it: elements by role and name, their
// default action, typing into a named field.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#undef signals
#include <atspi/atspi.h>

#include <functional>

class AppUi {
public:
    explicit AppUi(qint64 pid);
    ~AppUi();
    AppUi(const AppUi&) = delete;
    AppUi& operator=(const AppUi&) = delete;

    bool ready();

    // The environment that starts the application as a returning user of
    // `home` (the first-run setup done, no update check at start), with its
    // windows on the accessibility bus; false in `written` when the
    // settings could not be written.
    static QProcessEnvironment returningUser(const QString& home, bool* written);

    // Names of the elements of one role, in tree order.
    QStringList names(AtspiRole role);

    // The same, of the elements on show only (not hidden, not on a hidden page).
    QStringList shownNames(AtspiRole role);

    // Runs `use` on the first element of that role and name; false when none.
    bool with(AtspiRole role, const QString& name, const std::function<void(AtspiAccessible*)>& use);

    // Its default action ("press"), as a screen reader user would.
    bool press(AtspiRole role, const QString& name);

    // For another toolkit's window (a desktop's own dialog): runs the first
    // action ("click" in GTK 4) of the last element of that role that has
    // one and whose name contains `name`, in any case and without mnemonic
    // underscores ("_Share"); false when there is none, it is greyed out, or
    // the action did not run.
    bool act(AtspiRole role, const QString& name);

    // Whether that element (found as act() finds it) says it is checked.
    bool checked(AtspiRole role, const QString& name);

    // Focuses the field of that name and types `text` into it on the keyboard
    // (the application's first window gets the X focus first).
    bool type(const QString& name, const QString& text);

    // Focuses the field of that name over the bus and has the accessibility
    // registry type `text`: for a field of a sheet, whose window already
    // holds the focus.
    bool typeInPlace(const QString& name, const QString& text);

    // Chooses a screen in the sidebar.
    bool show(const QString& screen);

    // Every element of that role on show, as its accessible objects (each
    // needs g_object_unref).
    QList<AtspiAccessible*> shown(AtspiRole role);

    // A click of the left button in the middle of the element, as a mouse
    // user would.
    static bool click(AtspiAccessible* acc);

    // Presses and releases one key (an X keysym).
    static void tap(unsigned long keysym);
    // The same with a modifier held.
    static void chord(unsigned long modifier, unsigned long keysym);

private:
    bool grabFocus(const QString& name);
    AtspiAccessible* actionable(AtspiRole role, const QString& name);

    qint64 pid_;
    AtspiAccessible* root_ = nullptr;
};
