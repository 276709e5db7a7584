#pragma once

// The two halves of the pill's own process (see PillApp): the session its
// view reads, and what the application calls on the bus.
#include "platform/QtClipboard.h"
#include "shell/HUDController.h"
#include "shell/XwaylandPill.h"
#include "ui/theme/ThemeManager.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QQmlPropertyMap>

// The session as the pill's view reads it, from the application's state;
// its actions go back to the application.
class PillSession : public QQmlPropertyMap {
    Q_OBJECT
public:
    explicit PillSession(QObject* parent = nullptr)
        : QQmlPropertyMap(this, parent)
    {
        // Every key the view reads, before it binds to them.
        insert(QVariantHash {
            {QStringLiteral("session"), 0},
            {QStringLiteral("isRecording"), false},
            {QStringLiteral("busy"), false},
            {QStringLiteral("status"), QString()},
            {QStringLiteral("partial"), QString()},
            {QStringLiteral("inputLevel"), 0.0},
            {QStringLiteral("inputMuted"), false},
            {QStringLiteral("thinkingEstimateSec"), 3.0},
            {QStringLiteral("config"), QVariantMap {{QStringLiteral("hudLivePreview"), false}}},
            {QStringLiteral("pasteFallbackText"), QVariant()},
            {QStringLiteral("learnPrompt"), QVariant()},
            {QStringLiteral("stopReason"), QString()},
        });
    }

    void apply(const QVariantMap& state)
    {
        for (const char* key : {"session", "isRecording", "busy", "status", "partial", "inputLevel", "inputMuted",
                                "thinkingEstimateSec"}) {
            const QString name = QLatin1String(key);
            if (state.contains(name) && value(name) != state.value(name))
                insert(name, state.value(name));
        }
        const QVariantMap config {{QStringLiteral("hudLivePreview"), state.value(QStringLiteral("hudLivePreview"))}};
        if (value(QStringLiteral("config")) != QVariant(config))
            insert(QStringLiteral("config"), config);
        // Absent: none. A map comes off the bus still marshalled.
        for (const char* key : {"pasteFallbackText", "learnPrompt"}) {
            const QString name = QLatin1String(key);
            QVariant now = state.value(name);
            if (now.metaType() == QMetaType::fromType<QDBusArgument>())
                now = qdbus_cast<QVariantMap>(now.value<QDBusArgument>());
            if (value(name) != now)
                insert(name, now);
        }
    }

    Q_INVOKABLE void finishFromPill() { press(QStringLiteral("done")); }
    Q_INVOKABLE void endAndProcess() { press(QStringLiteral("done")); }
    Q_INVOKABLE void endAndProcessAsk() { press(QStringLiteral("done")); }
    Q_INVOKABLE void cancel() { press(QStringLiteral("cancel")); }
    Q_INVOKABLE void confirmLearn() { press(QStringLiteral("learn")); }
    Q_INVOKABLE void undoLearn() { press(QStringLiteral("undo")); }

    // Copied here at once (this process owns the X clipboard, which the
    // compositor hands on); the application is told so it says so.
    Q_INVOKABLE bool copyPasteFallback()
    {
        const QVariant text = value(QStringLiteral("pasteFallbackText"));
        if (text.typeId() != QMetaType::QString || !copy(text.toString()))
            return false;
        press(QStringLiteral("copy"));
        return true;
    }

    static bool copy(const QString& text)
    {
        QClipboard* board = QGuiApplication::clipboard();
        board->setText(text);
        return board->ownsClipboard() && board->text() == text;
    }

private:
    static void press(const QString& button)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral(VOCELLE_APP_ID), XwaylandPill::objectPath(),
                                                           QStringLiteral("app.vocelle.Vocelle.Pill"),
                                                           QStringLiteral("Press"));
        call << button;
        call.setAutoStartService(false);
        QDBusConnection::sessionBus().send(call);
    }
};

// What the application calls: its state to show and the look to draw it
// with, text to copy. Only the application's own connection is heard.
class PillView : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vocelle.Vocelle.PillView")
public:
    PillView(PillSession& session, HUDController& hud, ThemeManager& theme, QString application)
        : session_(session)
        , hud_(hud)
        , theme_(theme)
        , application_(std::move(application))
    {
        // Clipboard content crosses the bus as lists of byte arrays.
        qDBusRegisterMetaType<QByteArrayList>();
        // What becomes of the content held for the application: each
        // request answered with its data, and the content lost to another
        // owner, told as it happens.
        clipboard_.onFetched([this] { report(); });
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this] { report(); });
    }

    void apply(const QVariantMap& state)
    {
        // A map comes off the bus still marshalled.
        QVariant look = state.value(QStringLiteral("look"));
        if (look.metaType() == QMetaType::fromType<QDBusArgument>())
            look = qdbus_cast<QVariantMap>(look.value<QDBusArgument>());
        if (look.typeId() == QMetaType::QVariantMap)
            theme_.applyLook(look.toMap());
        session_.apply(state);
        const bool visible = state.value(QStringLiteral("visible")).toBool();
        const bool clickable = state.value(QStringLiteral("clickable")).toBool();
        if (visible && !hud_.shown())
            hud_.show();
        else if (!visible && hud_.shown())
            hud_.hide();
        if (visible && clickable != hud_.clickable())
            hud_.setClickable(clickable);
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Update(const QVariantMap& state)
    {
        if (fromApplication())
            apply(state);
    }

    // Copied, unless the application has stopped waiting for it.
    Q_SCRIPTABLE bool Copy(const QString& text, qint64 deadline)
    {
        return fromApplication() && XwaylandPill::beforeDeadline(deadline) && PillSession::copy(text);
    }

    Q_SCRIPTABLE bool Ping() { return fromApplication(); }

    // The clipboard a paste takes its text from (see PillClipboard): the
    // content put there under the application's token, only while the
    // content of `replacing` is still there (0: whatever is) and before
    // the deadline (0: none); true once held. What becomes of it goes to
    // the application's ClipboardState.
    Q_SCRIPTABLE bool HoldClipboard(qulonglong token, qint64 deadline, qulonglong replacing, const QStringList& formats,
                                    const QByteArrayList& data)
    {
        if (!fromApplication() || !XwaylandPill::beforeDeadline(deadline))
            return false;
        if (replacing && (replacing != held_ || !clipboard_.unchangedSince(heldToken_)))
            return false;
        Clipboard::Item item;
        for (qsizetype i = 0; i < formats.size() && i < data.size(); ++i)
            item.append({formats.at(i), data.at(i)});
        heldToken_ = clipboard_.write(item.isEmpty() ? QList<Clipboard::Item>() : QList<Clipboard::Item> {item});
        held_ = token;
        if (!clipboard_.unchangedSince(heldToken_))
            return false;
        reported_ = {};
        report();
        return true;
    }

    // The text offered as the primary selection as well, for as long as
    // the content held stays; the user's selection back (nothing: none).
    Q_SCRIPTABLE bool OfferSelection(const QString& text) { return fromApplication() && clipboard_.offerSelection(text); }

    Q_SCRIPTABLE void RestoreSelection(const QStringList& formats, const QByteArrayList& data)
    {
        if (!fromApplication())
            return;
        Clipboard::Item item;
        for (qsizetype i = 0; i < formats.size() && i < data.size(); ++i)
            item.append({formats.at(i), data.at(i)});
        clipboard_.restoreSelection(item.isEmpty() ? QList<Clipboard::Item>() : QList<Clipboard::Item> {item});
    }

    // What the clipboard (or the primary selection) holds, its formats and
    // their data, answered once read (another client's content is read off
    // this thread).
    Q_SCRIPTABLE QStringList ReadClipboard(bool primary, QByteArrayList& data)
    {
        Q_UNUSED(data);
        if (!fromApplication())
            return {};
        setDelayedReply(true);
        [](QtClipboard& board, QDBusMessage call, bool primary) -> QCoro::Task<> {
            QCoro::Task<std::optional<QList<Clipboard::Item>>> reading
                = board.snapshot(primary ? Clipboard::Selection::primary : Clipboard::Selection::clipboard);
            const std::optional<QList<Clipboard::Item>> items = co_await std::move(reading);
            if (!items) {
                QDBusConnection::sessionBus().send(
                    call.createErrorReply(QDBusError::Failed, QStringLiteral("the clipboard's owner gave nothing")));
                co_return;
            }
            QStringList formats;
            QByteArrayList bytes;
            for (const auto& [format, content] : items->value(0)) {
                formats.append(format);
                bytes.append(content);
            }
            QDBusConnection::sessionBus().send(call.createReply({formats, QVariant::fromValue(bytes)}));
        }(clipboard_, message(), primary);
        return {};
    }

private:
    // Tells the application what became of the content held for it, when
    // that changed.
    void report()
    {
        if (!held_)
            return;
        const QPair<bool, int> now {clipboard_.unchangedSince(heldToken_), std::max(clipboard_.fetches(heldToken_), 0)};
        if (reported_ && *reported_ == now)
            return;
        reported_ = now;
        QDBusMessage call = QDBusMessage::createMethodCall(application_, XwaylandPill::objectPath(),
                                                           QStringLiteral("app.vocelle.Vocelle.Pill"),
                                                           QStringLiteral("ClipboardState"));
        call << qulonglong(held_) << now.first << now.second;
        call.setAutoStartService(false);
        QDBusConnection::sessionBus().send(call);
        // Lost: nothing more to tell of it.
        if (!now.first)
            held_ = 0;
    }

    bool fromApplication()
    {
        if (message().service() == application_)
            return true;
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not Vocelle's own connection"));
        return false;
    }

    PillSession& session_;
    HUDController& hud_;
    ThemeManager& theme_;
    QString application_;
    QtClipboard clipboard_;
    // The application's token for the content held for it (0: none), ours,
    // and what was last told of it.
    quint64 held_ = 0;
    quint64 heldToken_ = 0;
    std::optional<QPair<bool, int>> reported_;
};
