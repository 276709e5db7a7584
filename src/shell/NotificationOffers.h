#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class DictationModel;

// Where no pill can be shown (a Wayland compositor without layer surfaces,
// and no X server for the pill's own process), what the pill would offer
// goes out as a desktop notification with an action: Learn a corrected
// word, Undo one learned on its own, Copy a dictation that could not be
// inserted, where the clipboard can be set without the focus (otherwise the
// main window offers it). Each action acts on what its notification named, however late
// it is clicked; a newer offer replaces the older one. The restart after an
// upgrade is offered the same way, wherever the desktop shows notifications.
class NotificationOffers : public QObject {
    Q_OBJECT
public:
    explicit NotificationOffers(DictationModel* model, QObject* parent = nullptr);
    ~NotificationOffers() override;

    // Listens to the notification server's answers; false without a bus.
    bool start();

    // The offers themselves: a text to copy; a corrected word to learn, or
    // one learned on its own (`confirmed`) to forget again.
    void offerCopy(const QString& text);
    void offerLearn(const QString& term, const QString& variant, bool confirmed);
    // A newer Vocelle was installed while this one runs: Restart runs
    // `restart`. Kept in the notification list until it is acted on.
    void offerRestart(std::function<void()> restart);
    // The restart waits for the dictation under way: said in its place.
    void sayRestartWaits();

    // The notification on show (0: none) and its action's key.
    uint shown() const { return shown_; }
    QString action() const { return action_; }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    void offerPasteFallback();
    void offerLearnPrompt();
    void offer(const QString& summary, const QString& body, const QString& key, const QString& label,
               std::function<void()> act, bool transient = true);
    void withdraw();

    QPointer<DictationModel> model_;
    uint shown_ = 0;
    QString action_;
    std::function<void()> act_;
};
