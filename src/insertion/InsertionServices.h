#pragma once

#include "insertion/LateLanding.h"
#include "platform/RunningApp.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// What the dictation session needs of text insertion, the permission and
// secure-input checks and the edit watcher. None of these throws. This is
// the seam the insertion subsystem fills; until then NoInsertion answers.
class InsertionServices {
public:
    enum class PermissionProblem { accessibility, microphone };
    enum class MicAuthorization { notDetermined, restricted, denied, authorized };

    // The field pasted into and the text around the insertion.
    struct LearnContext {
        QVariant element;
        QString prefix;
        QString inserted;
        QString suffix;
    };

    // How an insertion landed: "system-events", "ax" or "clipboard-only".
    // A "clipboard-only" paste the target may still take carries `late`;
    // one that went in and stays on the clipboard as well, `keptOnClipboard`.
    struct PasteOutcome {
        QString how;
        std::optional<LearnContext> learn;
        std::shared_ptr<LateLanding> late;
        bool keptOnClipboard = false;
    };

    // Watches one field after an insertion and reports the user's edit once.
    class EditWatcher {
    public:
        virtual ~EditWatcher() = default;
        virtual void start(double seconds) = 0;
        virtual void stop() = 0;
    };

    virtual ~InsertionServices() = default;

    // Puts the text on the clipboard, inserts it into the target's focused
    // field, verifies it and restores the clipboard when it landed.
    virtual QCoro::Task<PasteOutcome> paste(QString text, std::optional<RunningApp> target) = 0;
    virtual QString selectedText(const std::optional<RunningApp>& app) = 0;
    virtual void enableEnhancedAccessibility(const std::optional<RunningApp>& app) = 0;

    virtual bool accessibilityTrusted() = 0;
    // Whether the desktop was asked to let us use the keyboard and the user
    // refused (GNOME's remote desktop consent).
    virtual bool keyboardRefused() { return false; }
    // Whether only a window of ours with the focus can put text on the
    // clipboard (GNOME on Wayland): a text left for the user is then
    // copied in Vocelle.
    virtual bool clipboardNeedsFocus() { return false; }
    // Asks for trust with the desktop's own prompt where it has one.
    virtual void requestAccessibilityTrust() = 0;
    virtual MicAuthorization microphoneAuthorization() = 0;
    virtual QList<PermissionProblem> problems(bool accessibilityTrusted, MicAuthorization microphone) = 0;

    // Name of the application holding secure keyboard entry, none when off.
    virtual std::optional<QString> secureInputHolder() = 0;

    virtual std::unique_ptr<EditWatcher> makeEditWatcher(const LearnContext& context,
        std::function<void(const QString& inserted, const QString& edited)> onCorrection) = 0;
};
