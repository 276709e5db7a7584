#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// An element of another application's accessibility tree.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
};
using AccessibleRef = std::shared_ptr<AccessibleElement>;

// Positions and lengths in UTF-16 code units.
struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// Reading and writing other applications' text fields. Password fields are
// never read: their text, selection and value are reported absent.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // True when the accessibility bus is reachable.
    virtual bool available() = 0;

    // Switches the session's accessibility on so toolkits expose their widgets.
    virtual void switchOn() = 0;
    // Whether it is switched on; where that cannot be told, whether the bus
    // is reachable.
    virtual bool switchedOn() { return available(); }

    // The element with keyboard focus in the application with this process id.
    virtual AccessibleRef focusedElement(qint64 pid) = 0;

    // Whether the application with this process id is on the accessibility
    // bus at all (asks the bus, not the application); true when that cannot
    // be told.
    virtual bool hasApplication(qint64 pid)
    {
        Q_UNUSED(pid);
        return true;
    }

    virtual qint64 processId(const AccessibleRef& element) = 0;

    // Whether the element has text at all; true when that cannot be told.
    virtual bool exposesValue(const AccessibleRef& element) = 0;

    // Whether the element is a field that takes typed text (editable, a
    // password field too); true when that cannot be told.
    virtual bool takesText(const AccessibleRef& element)
    {
        Q_UNUSED(element);
        return true;
    }

    // Whether the element is a terminal, where Return runs what is typed;
    // false when that cannot be told.
    virtual bool isTerminal(const AccessibleRef& element)
    {
        Q_UNUSED(element);
        return false;
    }

    // Whether the element is a field of one line, where a line break
    // would submit what is written; false when that cannot be told.
    virtual bool isSingleLine(const AccessibleRef& element)
    {
        Q_UNUSED(element);
        return false;
    }

    // Whether the element has the keyboard focus now; true when that
    // cannot be told.
    virtual bool hasFocus(const AccessibleRef& element)
    {
        Q_UNUSED(element);
        return true;
    }

    // Whether the element is a control that takes no text and that keys
    // would work (a button, a check box or radio button, a menu item, a
    // link, a tab); false when that cannot be told.
    virtual bool isPressable(const AccessibleRef& element)
    {
        Q_UNUSED(element);
        return false;
    }

    virtual std::optional<QString> value(const AccessibleRef& element) = 0;
    virtual std::optional<QString> placeholder(const AccessibleRef& element) = 0;

    // The selection, or the caret with length 0 when nothing is selected.
    virtual std::optional<TextRange> selectedRange(const AccessibleRef& element) = 0;
    virtual std::optional<QString> selectedText(const AccessibleRef& element) = 0;

    // Replaces the range with the text; false when the field refused.
    virtual bool replaceText(const AccessibleRef& element, TextRange range, const QString& text) = 0;
    virtual bool setCaret(const AccessibleRef& element, int position) = 0;

    // Calls onChange on the main thread whenever the element's text changes.
    // Returns 0 when the element cannot be watched.
    virtual int watchTextChanged(const AccessibleRef& element, std::function<void()> onChange) = 0;
    // The same for moves of the element's caret; 0 where they cannot be told.
    virtual int watchCaretMoved(const AccessibleRef& element, std::function<void()> onMove)
    {
        Q_UNUSED(element);
        Q_UNUSED(onMove);
        return 0;
    }
    virtual void unwatch(int watchId) = 0;
};
