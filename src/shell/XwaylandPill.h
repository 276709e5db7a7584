#pragma once

#include <QByteArrayList>
#include <QDBusContext>
#include <QDBusPendingCall>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

class DictationModel;
class PillClipboard;

// The status pill where the Wayland compositor offers no layer surfaces
// (mutter): any window of ours there would be an ordinary toplevel that
// takes the keyboard from the application the text is for. The pill is
// drawn instead by a small process of ours (`--pill`) on the X server the
// compositor runs for X clients, as an override-redirect window that never
// takes the focus. This side starts that process and keeps it running for
// as long as it lives, sends it the session's state over the session bus
// and does what its buttons ask. The process is the X server's client, so
// it can also own the clipboard without any focus: Copy works through it.
//
// The bus: this object at /Pill of the application's connection
// (app.vocelle.Vocelle.Pill) takes Attach and Press from the one process it
// started; the process's object at /PillView (app.vocelle.Vocelle.PillView)
// takes Update and Copy from the application's connection alone.
class XwaylandPill : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vocelle.Vocelle.Pill")
public:
    explicit XwaylandPill(DictationModel* model, QObject* parent = nullptr);
    ~XwaylandPill() override;

    // Whether an X server for the pill can be had: one is named in the
    // environment.
    static bool possible();
    // The running pill, if any (the clipboard goes through it).
    static XwaylandPill* active();

    // Starts the process; false when the bus or the program cannot be had.
    bool start();
    bool attached() const { return !peer_.isEmpty(); }

    void show();
    void hide();
    void setClickable(bool clickable);
    bool shown() const { return shown_; }

    // Puts the text on the clipboard through the pill's X connection; true
    // once its process holds it. A process that does not answer at once
    // holds the main thread no longer: it is not taken to hold it, and
    // does not take it later.
    bool copy(const QString& text);
    // The clipboard through the process (see PillClipboard), none of which
    // waits for it: puts content of those formats there under our token,
    // only while the content of `replacing` is still there (0: whatever
    // is) and before the monotonic `deadline` (ms; 0: whenever the process
    // gets to it), answering whether it holds it (the process then reports
    // what becomes of it to ClipboardState); what the clipboard or the
    // primary selection holds, read by the process (formats and their
    // data); the text offered as the primary selection too, and the user's
    // selection put back; a call that tells whether the process answers.
    QDBusPendingCall holdClipboard(quint64 token, qint64 deadline, quint64 replacing, const QStringList& formats,
                                   const QByteArrayList& data);
    QDBusPendingCall readClipboard(bool primary, int timeoutMs);
    bool offerSelection(const QString& text);
    void restoreSelection(const QStringList& formats, const QByteArrayList& data);
    QDBusPendingCall ping(int timeoutMs);
    // The monotonic time `ms` from now, as a deadline for the process.
    static qint64 deadlineIn(int ms);
    // Whether the monotonic deadline (0: none) has not passed.
    static bool beforeDeadline(qint64 deadline);

    // What the process is sent: the session's state, the pill's, and the
    // look the application draws with (theme, typeface, reading comfort),
    // which the process takes over at once.
    QVariantMap state() const;
    void setLook(std::function<QVariantMap()> look) { look_ = std::move(look); }

    // Lets the process of that pid attach as if started here.
    void acceptPillForTesting(qint64 pid) { pid_ = pid; }

    static QString objectPath();
    static QString viewPath();
    static QString viewInterface();

public Q_SLOTS:
    // The process, started: returns the state to show.
    Q_SCRIPTABLE QVariantMap Attach();
    // A button of the pill: done, cancel, copy, learn or undo.
    Q_SCRIPTABLE void Press(const QString& button);
    // What became of the content our write with this token put on the
    // clipboard: still held or not, and how many requests of other
    // clients have been answered with its data.
    Q_SCRIPTABLE void ClipboardState(qulonglong token, bool held, int fetches);
    // The look changed: sent on, as the session's state is.
    void lookChanged() { scheduleUpdate(); }

Q_SIGNALS:
    // The process keeps ending: no pill.
    void gaveUp();

private Q_SLOTS:
    void scheduleUpdate();

private:
    void launch();
    void sendUpdate();
    bool fromPill() const;
    void act(const QString& button);
    // A call of the process's view object.
    QDBusMessage viewCall(const QString& method) const;

    QPointer<DictationModel> model_;
    std::function<QVariantMap()> look_;
    QProcess process_;
    QTimer updateTimer_;
    QString peer_;
    qint64 pid_ = 0;
    bool published_ = false;
    bool stopping_ = false;
    bool shown_ = false;
    bool clickable_ = false;
    QList<qint64> restarts_;
    std::unique_ptr<PillClipboard> clipboard_;
};
