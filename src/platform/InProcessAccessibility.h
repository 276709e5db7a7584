#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QObject>
#include <QPointer>

// The fields of this process's own windows read and written through Qt, in
// the process; every other application's through `others`. Over the bus
// our own fields would be asked by our main thread and answered by it too,
// which is busy waiting for the answer: every call would end in its
// time-out. Our own field is the focused item of our focused window; a Qt
// Quick text item (TextField, TextArea, TextInput, TextEdit) is read and
// written through its own properties and methods.
class InProcessAccessibility final : public Accessibility {
public:
    // `others` must outlive this.
    explicit InProcessAccessibility(Accessibility& others);
    ~InProcessAccessibility() override;

    bool available() override { return m_others.available(); }
    void switchOn() override { m_others.switchOn(); }
    bool switchedOn() override { return m_others.switchedOn(); }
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

private:
    int watch(const AccessibleRef& element, const char* signal, std::function<void()> onChange);

    Accessibility& m_others;
    // Our own watches' relays, by negative ids (the others' are positive).
    QHash<int, QPointer<QObject>> m_watches;
    int m_nextWatch = -1;
};
