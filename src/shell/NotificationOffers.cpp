#include "shell/NotificationOffers.h"

#include "app/A11yAnnounce.h"
#include "app/DictationModel.h"
#include "platform/Desktop.h"
#include "vocabulary/Vocabulary.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(service, path, service, method);
}

} // namespace

NotificationOffers::NotificationOffers(DictationModel* model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
    if (!model)
        return;
    connect(model, &DictationModel::pasteFallbackTextChanged, this, &NotificationOffers::offerPasteFallback);
    connect(model, &DictationModel::learnPromptChanged, this, &NotificationOffers::offerLearnPrompt);
}

NotificationOffers::~NotificationOffers()
{
    withdraw();
}

bool NotificationOffers::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(service, path, service, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
    return true;
}

void NotificationOffers::offerPasteFallback()
{
    const DictationModel* model = model_;
    // Where nothing of ours without the focus can set the clipboard, the
    // offer waits in the main window instead.
    if (!model || !model->pasteFallbackText() || !Desktop::clipboardWithoutFocus())
        return;
    offerCopy(*model->pasteFallbackText());
}

void NotificationOffers::offerCopy(const QString& text)
{
    offer(QStringLiteral("Couldn\u2019t insert"), text, QStringLiteral("copy"), QStringLiteral("Copy"), [text] {
        if (Desktop::copyText(text))
            A11yAnnounce::say(QStringLiteral("Copied"), false);
    });
}

void NotificationOffers::offerLearnPrompt()
{
    const DictationModel* model = model_;
    if (!model)
        return;
    if (const std::optional<LearnPrompt> prompt = model->learnPrompt())
        offerLearn(prompt->term, prompt->variant, prompt->confirmed);
}

void NotificationOffers::offerLearn(const QString& term, const QString& variant, bool confirmed)
{
    if (confirmed) {
        offer(QStringLiteral("Learned \u201c%1\u201d").arg(term), QStringLiteral("heard \u201c%1\u201d").arg(variant),
              QStringLiteral("undo"), QStringLiteral("Undo"), [term, variant] {
                  Vocabulary::removeVariant(term, variant);
                  A11yAnnounce::say(QStringLiteral("Removed ") + term, false);
              });
        return;
    }
    QPointer<DictationModel> session = model_;
    offer(QStringLiteral("Learn \u201c%1\u201d?").arg(term), QStringLiteral("you fixed \u201c%1\u201d").arg(variant),
          QStringLiteral("learn"), QStringLiteral("Learn"), [session, term, variant] {
              // Still offered on the session: it learns it the usual way.
              if (session && session->learnPrompt() && session->learnPrompt()->term == term
                  && session->learnPrompt()->variant == variant) {
                  session->confirmLearn();
                  return;
              }
              Vocabulary::add(term, {variant}, QStringLiteral("auto"));
              A11yAnnounce::say(QStringLiteral("Learned ") + term, false);
          });
}

void NotificationOffers::offerRestart(std::function<void()> restart)
{
    offer(QStringLiteral("Vocelle was updated"), QStringLiteral("Restart to finish updating."),
          QStringLiteral("restart"), QStringLiteral("Restart"), std::move(restart), false);
}

void NotificationOffers::sayRestartWaits()
{
    offer(QStringLiteral("Vocelle restarts once this dictation is done"), QString(), QString(), QString(), {});
}

void NotificationOffers::offer(const QString& summary, const QString& body, const QString& key, const QString& label,
                               std::function<void()> act, bool transient)
{
    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    const QVariantMap hints {{QStringLiteral("desktop-entry"), QStringLiteral(VOCELLE_APP_ID)},
                             {QStringLiteral("transient"), transient}};
    // App name, the offer on show replaced, icon, summary, body, the one
    // action (none for a plain word), hints, the server's own time on screen.
    call << QStringLiteral("Vocelle") << shown_ << QStringLiteral(VOCELLE_APP_ID) << summary << body
         << (key.isEmpty() ? QStringList() : QStringList {key, label}) << hints << int(-1);
    act_ = std::move(act);
    action_ = key;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid() && action_ == key)
            shown_ = reply.value();
    });
}

void NotificationOffers::onActionInvoked(uint id, const QString& key)
{
    if (id == 0 || id != shown_ || key != action_ || !act_)
        return;
    const std::function<void()> act = std::move(act_);
    act_ = nullptr;
    act();
}

void NotificationOffers::onClosed(uint id, uint)
{
    if (id != shown_)
        return;
    shown_ = 0;
    act_ = nullptr;
    action_.clear();
}

void NotificationOffers::withdraw()
{
    if (shown_ == 0)
        return;
    QDBusMessage call = notificationsCall(QStringLiteral("CloseNotification"));
    call << shown_;
    QDBusConnection::sessionBus().send(call);
    shown_ = 0;
}
