#pragma once

#include "platform/Accessibility.h"

#include <QHash>

struct _AtspiAccessible;
struct _AtspiEventListener;

// Accessibility through AT-SPI 2. Every call runs on the main thread with a
// short D-Bus time-out, so an application that does not answer costs at most
// a fraction of a second.
class AtspiAccessibility final : public Accessibility {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;

    bool available() override;
    bool switchedOn() override;
    void switchOn() override;
    AccessibleRef focusedElement(qint64 pid) override;
    bool hasApplication(qint64 pid) override;
    qint64 processId(const AccessibleRef& element) override;
    bool exposesValue(const AccessibleRef& element) override;
    bool takesText(const AccessibleRef& element) override;
    bool isTerminal(const AccessibleRef& element) override;
    bool isSingleLine(const AccessibleRef& element) override;
    bool hasFocus(const AccessibleRef& element) override;
    bool isPressable(const AccessibleRef& element) override;
    std::optional<QString> value(const AccessibleRef& element) override;
    std::optional<QString> placeholder(const AccessibleRef& element) override;
    std::optional<TextRange> selectedRange(const AccessibleRef& element) override;
    std::optional<QString> selectedText(const AccessibleRef& element) override;
    bool replaceText(const AccessibleRef& element, TextRange range, const QString& text) override;
    bool setCaret(const AccessibleRef& element, int position) override;
    int watchTextChanged(const AccessibleRef& element, std::function<void()> onChange) override;
    int watchCaretMoved(const AccessibleRef& element, std::function<void()> onMove) override;
    void unwatch(int watchId) override;

    // Dispatches a text-changed or caret-moved event to the watches of its source.
    void textChanged(void* source, bool caret = false);
    // Remembers the element that gained focus, per application (also the
    // active descendant a container names).
    void focusChanged(void* source);

private:
    struct Watch {
        AccessibleRef element;
        std::function<void()> onChange;
        bool caret = false;
    };

    int watch(const AccessibleRef& element, std::function<void()> onChange, bool caret);

    bool m_ready = false;
    _AtspiEventListener* m_listener = nullptr;
    _AtspiEventListener* m_caretListener = nullptr;
    _AtspiEventListener* m_descendantListener = nullptr;
    _AtspiEventListener* m_focusListener = nullptr;
    QHash<QByteArray, _AtspiAccessible*> m_lastFocused; // by bus name, referenced
    QHash<int, Watch> m_watches;
    int m_nextWatch = 1;
};
