#include "platform/AtspiAccessibility.h"

#include "platform/TextOffsets.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTimer>

#include <atspi/atspi.h>

#include <vector>

namespace {

// D-Bus time-outs for calls into other applications and for their start-up.
constexpr int kCallTimeoutMs = 400;
constexpr int kStartupTimeoutMs = 1000;

// Limits of the search for the focused element of a big application.
constexpr int kMaxNodes = 4000;
constexpr int kMaxSearchMs = 800;
constexpr int kMaxManagedChildren = 200;

class AtspiElement final : public AccessibleElement {
public:
    explicit AtspiElement(AtspiAccessible* acc) : acc(acc)
    {
        // Qt's bridge counts text offsets and lengths in UTF-16 units, not in
        // characters (and pads an inserted text to the length it is given).
        if (AtspiAccessible* app = atspi_accessible_get_application(acc, nullptr)) {
            gchar* toolkit = atspi_accessible_get_toolkit_name(app, nullptr);
            utf16Offsets = toolkit && g_ascii_strncasecmp(toolkit, "qt", 2) == 0;
            g_free(toolkit);
            g_object_unref(app);
        }
    }
    ~AtspiElement() override { g_object_unref(acc); }
    AtspiAccessible* const acc;
    bool utf16Offsets = false;
};

AtspiAccessible* accOf(const AccessibleRef& element)
{
    auto* e = dynamic_cast<AtspiElement*>(element.get());
    return e ? e->acc : nullptr;
}

// Offsets on the bus to UTF-16 positions and back.
int toUtf16(const AccessibleRef& element, const QString& text, int offset)
{
    auto* e = dynamic_cast<AtspiElement*>(element.get());
    return e && e->utf16Offsets ? qBound(0, offset, int(text.size())) : TextOffsets::toUtf16(text, offset);
}

int toBus(const AccessibleRef& element, const QString& text, int position)
{
    auto* e = dynamic_cast<AtspiElement*>(element.get());
    return e && e->utf16Offsets ? qBound(0, position, int(text.size())) : TextOffsets::toCodePoints(text, position);
}

// The element's role; ATSPI_ROLE_INVALID when it cannot be read.
AtspiRole roleOf(AtspiAccessible* acc)
{
    GError* err = nullptr;
    const AtspiRole role = atspi_accessible_get_role(acc, &err);
    if (err) {
        g_error_free(err);
        return ATSPI_ROLE_INVALID;
    }
    return role;
}

bool isPassword(AtspiAccessible* acc)
{
    return roleOf(acc) == ATSPI_ROLE_PASSWORD_TEXT;
}

// The Text interface of a readable (non-password) element; owned by the caller.
AtspiText* textOf(AtspiAccessible* acc)
{
    if (!acc || isPassword(acc))
        return nullptr;
    return atspi_accessible_get_text_iface(acc);
}

std::optional<QString> fullText(AtspiText* text)
{
    // -1: to the end, whatever unit the toolkit counts in.
    GError* err = nullptr;
    gchar* chars = atspi_text_get_text(text, 0, -1, &err);
    if (err) {
        g_error_free(err);
        return std::nullopt;
    }
    QString out = QString::fromUtf8(chars ? chars : "");
    g_free(chars);
    return out;
}

bool hasState(AtspiStateSet* states, AtspiStateType state)
{
    return states && atspi_state_set_contains(states, state);
}

bool sameObject(AtspiAccessible* a, AtspiAccessible* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const AtspiObject* oa = ATSPI_OBJECT(a);
    const AtspiObject* ob = ATSPI_OBJECT(b);
    if (!oa->app || !ob->app || !oa->path || !ob->path)
        return false;
    return g_strcmp0(oa->app->bus_name, ob->app->bus_name) == 0 && g_strcmp0(oa->path, ob->path) == 0;
}

// Depth-first search for the element with keyboard focus, showing parts
// only. A container that manages its descendants (a word processor's
// document, a spreadsheet) may hold any number of them: only its first
// children are looked at, enough for the paragraphs on screen.
AtspiAccessible* findFocused(AtspiAccessible* root)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<AtspiAccessible*> stack {static_cast<AtspiAccessible*>(g_object_ref(root))};
    AtspiAccessible* found = nullptr;
    AtspiAccessible* container = nullptr;
    size_t containerBase = 0; // where the container's subtree starts on the stack
    int visited = 0;
    while (!stack.empty()) {
        AtspiAccessible* node = stack.back();
        stack.pop_back();
        const bool pastContainer = container && stack.size() < containerBase;
        if (found || pastContainer || ++visited > kMaxNodes || clock.elapsed() > kMaxSearchMs) {
            g_object_unref(node);
            continue;
        }
        AtspiStateSet* states = atspi_accessible_get_state_set(node);
        const bool isRoot = node == root;
        const bool focused = !isRoot && hasState(states, ATSPI_STATE_FOCUSED);
        const bool manages = hasState(states, ATSPI_STATE_MANAGES_DESCENDANTS);
        const bool descend = isRoot || hasState(states, ATSPI_STATE_SHOWING) || (focused && manages);
        if (states)
            g_object_unref(states);
        if (focused && !manages) {
            found = node;
            continue;
        }
        // A focused container of managed descendants: the focused one among
        // them when there is one, else the container.
        if (focused && !container) {
            container = static_cast<AtspiAccessible*>(g_object_ref(node));
            containerBase = stack.size();
        }
        if (descend) {
            GError* err = nullptr;
            gint n = atspi_accessible_get_child_count(node, &err);
            if (err)
                g_error_free(err);
            if (manages)
                n = qMin(n, kMaxManagedChildren);
            for (gint i = n - 1; i >= 0; --i) {
                GError* childErr = nullptr;
                AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &childErr);
                if (childErr)
                    g_error_free(childErr);
                if (child)
                    stack.push_back(child);
            }
        }
        g_object_unref(node);
    }
    if (found) {
        if (container)
            g_object_unref(container);
        return found;
    }
    return container;
}

// Listeners own the events they are handed.
void onFocusChanged(AtspiEvent* event, void* self)
{
    if (!event)
        return;
    if (event->source && event->detail1 == 1)
        static_cast<AtspiAccessibility*>(self)->focusChanged(event->source);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// A container that manages its descendants names the one with focus.
void onActiveDescendant(AtspiEvent* event, void* self)
{
    if (!event)
        return;
    if (G_VALUE_HOLDS(&event->any_data, ATSPI_TYPE_ACCESSIBLE)) {
        if (auto* child = static_cast<AtspiAccessible*>(g_value_get_object(&event->any_data)))
            static_cast<AtspiAccessibility*>(self)->focusChanged(child);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void onTextChanged(AtspiEvent* event, void* self)
{
    if (!event)
        return;
    if (event->source)
        static_cast<AtspiAccessibility*>(self)->textChanged(event->source);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void onCaretMoved(AtspiEvent* event, void* self)
{
    if (!event)
        return;
    if (event->source)
        static_cast<AtspiAccessibility*>(self)->textChanged(event->source, true);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

constexpr const char* kTextChanged = "object:text-changed";
constexpr const char* kCaretMoved = "object:text-caret-moved";
constexpr const char* kActiveDescendant = "object:active-descendant-changed";

// Starts listening for one kind of event; nullptr when that failed.
_AtspiEventListener* listen(AtspiEventListenerCB callback, void* self, const char* type)
{
    AtspiEventListener* listener = atspi_event_listener_new(callback, self, nullptr);
    GError* err = nullptr;
    if (!atspi_event_listener_register(listener, type, &err)) {
        if (err)
            g_error_free(err);
        g_object_unref(listener);
        return nullptr;
    }
    return listener;
}

void stopListening(_AtspiEventListener*& listener, const char* type)
{
    if (!listener)
        return;
    atspi_event_listener_deregister(listener, type, nullptr);
    g_object_unref(listener);
    listener = nullptr;
}

} // namespace

AtspiAccessibility::AtspiAccessibility()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    const int rc = atspi_init();
    m_ready = rc == 0 || rc == 1;
    if (!m_ready)
        return;
    atspi_set_timeout(kCallTimeoutMs, kStartupTimeoutMs);
    m_focusListener = atspi_event_listener_new(onFocusChanged, this, nullptr);
    if (!atspi_event_listener_register(m_focusListener, "object:state-changed:focused", nullptr)) {
        g_object_unref(m_focusListener);
        m_focusListener = nullptr;
    }
    m_descendantListener = listen(onActiveDescendant, this, kActiveDescendant);
}

AtspiAccessibility::~AtspiAccessibility()
{
    if (m_focusListener) {
        atspi_event_listener_deregister(m_focusListener, "object:state-changed:focused", nullptr);
        g_object_unref(m_focusListener);
    }
    for (AtspiAccessible* acc : std::as_const(m_lastFocused))
        g_object_unref(acc);
    stopListening(m_listener, kTextChanged);
    stopListening(m_caretListener, kCaretMoved);
    stopListening(m_descendantListener, kActiveDescendant);
}

bool AtspiAccessibility::available()
{
    if (!m_ready)
        return false;
    auto* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
}

void AtspiAccessibility::switchOn()
{
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    msg << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection::sessionBus().call(msg, QDBus::NoBlock);
}

bool AtspiAccessibility::switchedOn()
{
    if (!available())
        return false;
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    msg << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

AccessibleRef AtspiAccessibility::focusedElement(qint64 pid)
{
    if (!m_ready || pid <= 0)
        return {};
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return {};
    AccessibleRef result;
    GError* err = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, &err);
    if (err)
        g_error_free(err);
    for (gint i = 0; i < apps && !result; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (qint64(atspi_accessible_get_process_id(app, nullptr)) == pid) {
            // The element that last announced focus, while it still has it;
            // else a search of the application's showing parts.
            const char* bus = ATSPI_OBJECT(app)->app ? ATSPI_OBJECT(app)->app->bus_name : nullptr;
            // Our own reference: a focus event handled inside the call below
            // replaces the remembered element and drops the map's.
            if (AtspiAccessible* last = bus ? m_lastFocused.value(QByteArray(bus)) : nullptr) {
                g_object_ref(last);
                atspi_accessible_clear_cache(last);
                AtspiStateSet* states = atspi_accessible_get_state_set(last);
                if (hasState(states, ATSPI_STATE_FOCUSED))
                    result = std::make_shared<AtspiElement>(static_cast<AtspiAccessible*>(g_object_ref(last)));
                if (states)
                    g_object_unref(states);
                g_object_unref(last);
            }
            if (!result) {
                atspi_accessible_clear_cache(app);
                if (AtspiAccessible* focused = findFocused(app))
                    result = std::make_shared<AtspiElement>(focused);
            }
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return result;
}

bool AtspiAccessibility::hasApplication(qint64 pid)
{
    if (!m_ready)
        return true;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return true;
    bool found = false;
    GError* err = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, &err);
    if (err) {
        g_error_free(err);
        g_object_unref(desktop);
        return true;
    }
    for (gint i = 0; i < apps && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        // The process id comes from the bus daemon, whatever the application is doing.
        found = qint64(atspi_accessible_get_process_id(app, nullptr)) == pid;
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

qint64 AtspiAccessibility::processId(const AccessibleRef& element)
{
    AtspiAccessible* acc = accOf(element);
    if (!m_ready || !acc)
        return 0;
    GError* err = nullptr;
    const guint pid = atspi_accessible_get_process_id(acc, &err);
    if (err) {
        g_error_free(err);
        return 0;
    }
    return qint64(pid);
}

namespace {

bool takesTextItself(AtspiAccessible* acc)
{
    if (isPassword(acc))
        return true;
    AtspiStateSet* states = atspi_accessible_get_state_set(acc);
    const bool editable = states && atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
    if (states)
        g_object_unref(states);
    if (editable)
        return true;
    AtspiEditableText* text = atspi_accessible_get_editable_text_iface(acc);
    if (!text)
        return false;
    g_object_unref(text);
    return true;
}

} // namespace

bool AtspiAccessibility::takesText(const AccessibleRef& element)
{
    AtspiAccessible* acc = accOf(element);
    if (!m_ready || !acc)
        return true;
    return takesTextItself(acc);
}

bool AtspiAccessibility::isTerminal(const AccessibleRef& element)
{
    AtspiAccessible* acc = accOf(element);
    return m_ready && acc && roleOf(acc) == ATSPI_ROLE_TERMINAL;
}

namespace {

// Whether the element is in that state now (read afresh, not from the cache).
std::optional<bool> stateNow(AtspiAccessible* acc, AtspiStateType state)
{
    atspi_accessible_clear_cache(acc);
    AtspiStateSet* states = atspi_accessible_get_state_set(acc);
    if (!states)
        return std::nullopt;
    const bool in = hasState(states, state);
    g_object_unref(states);
    return in;
}

} // namespace

bool AtspiAccessibility::isSingleLine(const AccessibleRef& element)
{
    AtspiAccessible* acc = accOf(element);
    if (!m_ready || !acc)
        return false;
    if (stateNow(acc, ATSPI_STATE_SINGLE_LINE).value_or(false))
        return true;
    if (stateNow(acc, ATSPI_STATE_MULTI_LINE).value_or(true))
        return false;
    // Qt says neither of its line edits, only "many" of its text edits: a
    // field that does not say it holds many lines is taken for one of one
    // (a Qt Quick text area, which says neither, too: a line break is then
    // not typed into it).
    const AtspiRole role = roleOf(acc);
    const bool field = role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_PASSWORD_TEXT;
    return field && stateNow(acc, ATSPI_STATE_EDITABLE).value_or(false);
}

bool AtspiAccessibility::hasFocus(const AccessibleRef& element)
{
    AtspiAccessible* acc = accOf(element);
    return !m_ready || !acc || stateNow(acc, ATSPI_STATE_FOCUSED).value_or(true);
}

bool AtspiAccessibility::isPressable(const AccessibleRef& element)
{
    AtspiAccessible* acc = accOf(element);
    if (!m_ready || !acc)
        return false;
    switch (roleOf(acc)) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_PAGE_TAB:
        // Never one that takes text as well (an editable combo's entry).
        return !takesTextItself(acc);
    default:
        return false;
    }
}

bool AtspiAccessibility::exposesValue(const AccessibleRef& element)
{
    AtspiAccessible* acc = accOf(element);
    if (!m_ready || !acc)
        return true;
    if (isPassword(acc))
        return false;
    AtspiText* text = atspi_accessible_get_text_iface(acc);
    if (!text)
        return false;
    g_object_unref(text);
    return true;
}

std::optional<QString> AtspiAccessibility::value(const AccessibleRef& element)
{
    AtspiText* text = m_ready ? textOf(accOf(element)) : nullptr;
    if (!text)
        return std::nullopt;
    auto out = fullText(text);
    g_object_unref(text);
    return out;
}

std::optional<QString> AtspiAccessibility::placeholder(const AccessibleRef& element)
{
    AtspiAccessible* acc = accOf(element);
    if (!m_ready || !acc)
        return std::nullopt;
    GError* err = nullptr;
    GHashTable* attrs = atspi_accessible_get_attributes(acc, &err);
    if (err) {
        g_error_free(err);
        return std::nullopt;
    }
    std::optional<QString> out;
    if (attrs) {
        if (auto* v = static_cast<const char*>(g_hash_table_lookup(attrs, "placeholder-text")))
            out = QString::fromUtf8(v);
        g_hash_table_unref(attrs);
    }
    return out;
}

std::optional<TextRange> AtspiAccessibility::selectedRange(const AccessibleRef& element)
{
    AtspiText* text = m_ready ? textOf(accOf(element)) : nullptr;
    if (!text)
        return std::nullopt;
    std::optional<TextRange> out;
    if (const auto current = fullText(text)) {
        GError* err = nullptr;
        gint start = -1, end = -1;
        const gint n = atspi_text_get_n_selections(text, &err);
        if (err) {
            g_error_free(err);
            err = nullptr;
        }
        if (n > 0) {
            if (AtspiRange* range = atspi_text_get_selection(text, 0, &err)) {
                start = qMin(range->start_offset, range->end_offset);
                end = qMax(range->start_offset, range->end_offset);
                g_free(range);
            }
        } else {
            start = end = atspi_text_get_caret_offset(text, &err);
        }
        if (err)
            g_error_free(err);
        else if (start >= 0) {
            const int from = toUtf16(element, *current, start);
            out = TextRange {from, toUtf16(element, *current, end) - from};
        }
    }
    g_object_unref(text);
    return out;
}

std::optional<QString> AtspiAccessibility::selectedText(const AccessibleRef& element)
{
    const auto range = selectedRange(element);
    const auto current = range ? value(element) : std::nullopt;
    if (!current)
        return std::nullopt;
    return current->mid(range->location, range->length);
}

bool AtspiAccessibility::replaceText(const AccessibleRef& element, TextRange range, const QString& text)
{
    AtspiAccessible* acc = accOf(element);
    AtspiText* reader = m_ready ? textOf(acc) : nullptr;
    if (!reader)
        return false;
    const auto current = fullText(reader);
    g_object_unref(reader);
    AtspiEditableText* editor = current ? atspi_accessible_get_editable_text_iface(acc) : nullptr;
    if (!editor)
        return false;
    const int start = toBus(element, *current, range.location);
    const int end = toBus(element, *current, range.location + range.length);
    GError* err = nullptr;
    bool ok = true;
    if (end > start) {
        ok = atspi_editable_text_delete_text(editor, start, end, &err) && !err;
        if (err) {
            g_error_free(err);
            err = nullptr;
        }
    }
    if (ok && !text.isEmpty()) {
        // The length is in bytes for GTK, in UTF-16 units for Qt.
        const QByteArray utf8 = text.toUtf8();
        auto* e = dynamic_cast<AtspiElement*>(element.get());
        const int length = e && e->utf16Offsets ? int(text.size()) : int(utf8.size());
        ok = atspi_editable_text_insert_text(editor, start, utf8.constData(), length, &err) && !err;
        if (err)
            g_error_free(err);
    }
    g_object_unref(editor);
    return ok;
}

bool AtspiAccessibility::setCaret(const AccessibleRef& element, int position)
{
    AtspiText* text = m_ready ? textOf(accOf(element)) : nullptr;
    if (!text)
        return false;
    bool ok = false;
    if (const auto current = fullText(text)) {
        GError* err = nullptr;
        ok = atspi_text_set_caret_offset(text, toBus(element, *current, position), &err) && !err;
        if (err)
            g_error_free(err);
    }
    g_object_unref(text);
    return ok;
}

int AtspiAccessibility::watchTextChanged(const AccessibleRef& element, std::function<void()> onChange)
{
    return watch(element, std::move(onChange), false);
}

int AtspiAccessibility::watchCaretMoved(const AccessibleRef& element, std::function<void()> onMove)
{
    return watch(element, std::move(onMove), true);
}

int AtspiAccessibility::watch(const AccessibleRef& element, std::function<void()> onChange, bool caret)
{
    if (!m_ready || !accOf(element))
        return 0;
    _AtspiEventListener*& listener = caret ? m_caretListener : m_listener;
    if (!listener)
        listener = listen(caret ? onCaretMoved : onTextChanged, this, caret ? kCaretMoved : kTextChanged);
    if (!listener)
        return 0;
    const int id = m_nextWatch++;
    m_watches.insert(id, Watch {element, std::move(onChange), caret});
    return id;
}

void AtspiAccessibility::unwatch(int watchId)
{
    m_watches.remove(watchId);
    // Applications stop sending text events once nobody listens.
    bool text = false, caret = false;
    for (const Watch& w : std::as_const(m_watches))
        (w.caret ? caret : text) = true;
    if (!text)
        stopListening(m_listener, kTextChanged);
    if (!caret)
        stopListening(m_caretListener, kCaretMoved);
}

void AtspiAccessibility::textChanged(void* source, bool caret)
{
    QList<int> hits;
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
        if (it->caret == caret && sameObject(accOf(it->element), static_cast<AtspiAccessible*>(source)))
            hits.append(it.key());
    }
    // Handlers run after the AT-SPI dispatch, never inside it.
    for (int id : hits) {
        QTimer::singleShot(0, QCoreApplication::instance(), [this, id] {
            const auto it = m_watches.constFind(id);
            if (it != m_watches.cend() && it->onChange)
                it->onChange();
        });
    }
}

void AtspiAccessibility::focusChanged(void* source)
{
    auto* acc = static_cast<AtspiAccessible*>(source);
    const AtspiObject* obj = ATSPI_OBJECT(acc);
    if (!obj->app || !obj->app->bus_name)
        return;
    const QByteArray bus(obj->app->bus_name);
    if (AtspiAccessible* old = m_lastFocused.take(bus))
        g_object_unref(old);
    m_lastFocused.insert(bus, static_cast<AtspiAccessible*>(g_object_ref(acc)));
}
