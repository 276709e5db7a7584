#include "platform/X11SelectionReader.h"

#include <QElapsedTimer>
#include <QSet>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <poll.h>

namespace X11SelectionReader {

namespace {

struct Reply {
    xcb_atom_t type = XCB_NONE;
    int format = 8;
    QByteArray data;
};

// Targets that are about the selection, not content.
bool isMeta(const QByteArray& name)
{
    static const QSet<QByteArray> meta {"TARGETS",   "MULTIPLE",         "TIMESTAMP",       "SAVE_TARGETS",
                                        "DELETE",    "INSERT_SELECTION", "INSERT_PROPERTY", "INCR"};
    return meta.contains(name);
}

bool isText(const QByteArray& name)
{
    return name == "UTF8_STRING" || name == "STRING" || name == "TEXT" || name == "COMPOUND_TEXT"
        || name.toLower().startsWith("text/plain");
}

// One connection to the X server with a window of its own to receive into.
class Session {
public:
    Session(Clipboard::Selection which, Limits limits)
        : limits_(limits)
    {
        clock_.start();
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c_))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            return;
        window_ = xcb_generate_id(c_);
        // Property changes tell when each part of a long answer is there.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, window_, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        selection_ = atom(which == Clipboard::Selection::primary ? "PRIMARY" : "CLIPBOARD");
        property_ = atom("VOCELLE_SELECTION");
        incr_ = atom("INCR");
        ok_ = selection_ && property_ && incr_;
    }
    ~Session() { xcb_disconnect(c_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return ok_; }
    // Whether the owner stopped answering (or the time is up).
    bool hung() const { return hung_; }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t out = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return out;
    }

    bool owned()
    {
        xcb_get_selection_owner_reply_t* reply
            = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
        return owned;
    }

    QList<QByteArray> names(const std::vector<xcb_atom_t>& atoms)
    {
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        cookies.reserve(atoms.size());
        for (const xcb_atom_t a : atoms)
            cookies.push_back(xcb_get_atom_name(c_, a));
        QList<QByteArray> out;
        for (const auto& cookie : cookies) {
            xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c_, cookie, nullptr);
            out.append(reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply))
                             : QByteArray());
            std::free(reply);
        }
        return out;
    }

    // The owner's answer for one target, whole; none when it refused, or
    // did not answer in time (hung() then tells).
    std::optional<Reply> convert(xcb_atom_t target)
    {
        if (hung_)
            return std::nullopt;
        xcb_delete_property(c_, window_, property_);
        xcb_convert_selection(c_, window_, selection_, target, property_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        xcb_atom_t answered = XCB_NONE;
        const bool notified = waitFor([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            if (n->requestor != window_ || n->selection != selection_ || n->target != target)
                return false;
            answered = n->property;
            return true;
        });
        if (!notified)
            return std::nullopt;
        if (answered == XCB_NONE)
            return std::nullopt; // refused
        std::optional<Reply> reply = property();
        if (!reply || reply->type != incr_)
            return reply;
        // A long answer comes in parts, each once the last one is taken
        // (deleting the property above asked for the first), up to an
        // empty part.
        Reply whole;
        for (;;) {
            const bool part = waitFor([&](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return n->window == window_ && n->atom == property_ && n->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!part)
                return std::nullopt;
            const std::optional<Reply> chunk = property();
            if (!chunk)
                return std::nullopt;
            if (chunk->data.isEmpty())
                return whole;
            whole.type = chunk->type;
            whole.format = chunk->format;
            whole.data += chunk->data;
        }
    }

private:
    // Reads and deletes the property the owner put its answer in.
    std::optional<Reply> property()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), nullptr);
        if (!reply)
            return std::nullopt;
        Reply out;
        out.type = reply->type;
        out.format = reply->format;
        out.data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        std::free(reply);
        return out;
    }

    // Waits for an event, within the time of one answer and the whole read;
    // false when it did not come (the owner is taken for hung).
    bool waitFor(const std::function<bool(const xcb_generic_event_t*)>& wanted)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const bool match = wanted(e);
                std::free(e);
                if (match)
                    return true;
            }
            const qint64 left = std::min<qint64>(limits_.answerMs - waited.elapsed(),
                                                 limits_.totalMs - clock_.elapsed());
            if (left <= 0 || xcb_connection_has_error(c_)) {
                hung_ = true;
                return false;
            }
            pollfd p {xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&p, 1, int(left));
        }
    }

    Limits limits_;
    QElapsedTimer clock_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    bool ok_ = false;
    bool hung_ = false;
};

// The text in UTF-8, from the first text target that answers.
std::optional<QByteArray> readText(Session& s, const QList<QByteArray>& names, const std::vector<xcb_atom_t>& atoms)
{
    for (const char* wanted : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"}) {
        const qsizetype at = names.indexOf(QByteArray(wanted));
        if (at < 0)
            continue;
        const std::optional<Reply> reply = s.convert(atoms[size_t(at)]);
        if (reply && reply->format == 8)
            return qstrcmp(wanted, "STRING") == 0 ? QString::fromLatin1(reply->data).toUtf8() : reply->data;
        if (s.hung())
            break;
    }
    return std::nullopt;
}

} // namespace

std::optional<Clipboard::Item> read(Clipboard::Selection which, Limits limits)
{
    Session s(which, limits);
    if (!s.ok() || !s.owned())
        return Clipboard::Item {};
    const std::optional<Reply> list = s.convert(s.atom("TARGETS"));
    if (!list || list->format != 32)
        return std::nullopt;
    std::vector<xcb_atom_t> atoms(size_t(list->data.size()) / sizeof(xcb_atom_t));
    std::memcpy(atoms.data(), list->data.constData(), atoms.size() * sizeof(xcb_atom_t));
    const QList<QByteArray> names = s.names(atoms);

    Clipboard::Item item;
    bool textDone = false;
    QSet<QByteArray> seen;
    for (size_t i = 0; i < atoms.size() && !s.hung() && item.size() < limits.maxTypes; ++i) {
        const QByteArray& name = names[qsizetype(i)];
        if (name.isEmpty() || isMeta(name) || seen.contains(name))
            continue;
        seen.insert(name);
        if (isText(name)) {
            if (!textDone) {
                textDone = true;
                if (const std::optional<QByteArray> text = readText(s, names, atoms))
                    item.append({QStringLiteral("text/plain"), *text});
            }
            continue;
        }
        // Only bytes can be offered again as they came.
        const std::optional<Reply> reply = s.convert(atoms[i]);
        if (reply && reply->format == 8)
            item.append({QString::fromUtf8(name), reply->data});
    }
    // Content there was, but none of it came: no empty clipboard.
    if (item.isEmpty() && (!seen.isEmpty() || s.hung()))
        return std::nullopt;
    return item;
}

} // namespace X11SelectionReader
