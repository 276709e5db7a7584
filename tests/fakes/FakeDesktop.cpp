#include "fakes/FakeDesktop.h"

#include <utility>

namespace {

FakeField* fieldOf(const AccessibleRef& element)
{
    return dynamic_cast<FakeField*>(element.get());
}

} // namespace

bool FakeKeyEvents::post(Key key, bool down)
{
    if (!isAvailable)
        return false;
    events.append({key, down});
    if (key == Key::V && down && onV) {
        bool control = false, shift = false;
        for (const auto& [k, d] : events) {
            if (k == Key::Control)
                control = d;
            if (k == Key::Shift)
                shift = d;
        }
        onV(control, shift);
    }
    return true;
}

QString FakeKeyEvents::trace() const
{
    static const char* names[] = {"Control", "Shift", "V", "Return", "Insert", "Y"};
    QStringList out;
    for (const auto& [key, down] : events)
        out.append(QString(down ? "+" : "-") + names[int(key)]);
    return out.join(' ');
}

QString FakeClipboard::text()
{
    if (items.isEmpty())
        return {};
    for (const auto& [type, data] : items.first()) {
        if (type == QLatin1String("text/plain"))
            return QString::fromUtf8(data);
    }
    return {};
}

void FakeClipboard::restoreSelection(const QList<Item>& back)
{
    if (!std::exchange(m_selectionOurs, false))
        return;
    selection.clear();
    for (const auto& [type, data] : back.value(0)) {
        if (type == QLatin1String("text/plain"))
            selection = QString::fromUtf8(data);
    }
}

void FakeClipboard::copyByUser(const QString& text)
{
    write({Item {{QStringLiteral("text/plain"), text.toUtf8()}}});
}

std::shared_ptr<FakeField> FakeAccessibility::addField(qint64 pid, const QString& value)
{
    auto field = std::make_shared<FakeField>();
    field->pid = pid;
    field->value = value;
    field->selection = {int(value.size()), 0};
    focused.insert(pid, field);
    return field;
}

void FakeAccessibility::userEdit(const std::shared_ptr<FakeField>& field, const QString& value)
{
    field->value = value;
    field->selection = {int(value.size()), 0};
    announce(field);
}

void FakeAccessibility::announce(const AccessibleRef& field)
{
    const auto watches = m_watches; // a handler may unwatch
    for (const auto& [element, onChange] : watches) {
        if (element.get() == field.get() && onChange)
            onChange();
    }
}

qint64 FakeAccessibility::processId(const AccessibleRef& element)
{
    FakeField* f = fieldOf(element);
    return f ? f->pid : 0;
}

bool FakeAccessibility::takesText(const AccessibleRef& element)
{
    const FakeField* f = fieldOf(element);
    return f && f->editable;
}

bool FakeAccessibility::isTerminal(const AccessibleRef& element)
{
    const FakeField* f = fieldOf(element);
    return f && f->terminal;
}

bool FakeAccessibility::isSingleLine(const AccessibleRef& element)
{
    const FakeField* f = fieldOf(element);
    return f && f->singleLine;
}

bool FakeAccessibility::hasFocus(const AccessibleRef& element)
{
    const FakeField* f = fieldOf(element);
    return !f || f->focused;
}

bool FakeAccessibility::isPressable(const AccessibleRef& element)
{
    const FakeField* f = fieldOf(element);
    return f && f->pressable;
}

bool FakeAccessibility::exposesValue(const AccessibleRef& element)
{
    FakeField* f = fieldOf(element);
    return !f || f->hasText;
}

std::optional<QString> FakeAccessibility::value(const AccessibleRef& element)
{
    ++valueReads;
    if (onRead)
        onRead(valueReads);
    FakeField* f = fieldOf(element);
    if (!f || !f->hasText || !f->readable)
        return std::nullopt;
    return f->readsEmpty ? QString() : f->value;
}

std::optional<QString> FakeAccessibility::placeholder(const AccessibleRef& element)
{
    FakeField* f = fieldOf(element);
    return f ? f->placeholder : std::nullopt;
}

std::optional<TextRange> FakeAccessibility::selectedRange(const AccessibleRef& element)
{
    FakeField* f = fieldOf(element);
    if (!f || !f->hasText || !f->readable)
        return std::nullopt;
    return f->selection;
}

std::optional<QString> FakeAccessibility::selectedText(const AccessibleRef& element)
{
    FakeField* f = fieldOf(element);
    if (!f || !f->hasText || !f->readable)
        return std::nullopt;
    return f->value.mid(f->selection.location, f->selection.length);
}

bool FakeAccessibility::replaceText(const AccessibleRef& element, TextRange range, const QString& text)
{
    FakeField* f = fieldOf(element);
    if (!f || !f->editable || range.location + range.length > f->value.size())
        return false;
    f->value.replace(range.location, range.length, text);
    f->selection = {range.location + int(text.size()), 0};
    return true;
}

bool FakeAccessibility::setCaret(const AccessibleRef& element, int position)
{
    FakeField* f = fieldOf(element);
    if (!f || !f->editable)
        return false;
    f->selection = {position, 0};
    return true;
}

int FakeAccessibility::watchTextChanged(const AccessibleRef& element, std::function<void()> onChange)
{
    if (!fieldOf(element))
        return 0;
    const int id = m_nextWatch++;
    m_watches.insert(id, {element, std::move(onChange)});
    return id;
}

FakeDesktop::FakeDesktop()
{
    keys.onV = [this](bool control, bool) {
        if (!control || !pasteLands || !windows.front)
            return;
        const auto field = access.focused.value(windows.front->pid);
        if (field && field->editable) {
            clipboard.fetch(windows.front->pid);
            access.replaceText(field, field->selection, pasteAs ? pasteAs(clipboard.text()) : clipboard.text());
            access.announce(field);
        }
    };
}
