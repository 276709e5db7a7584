#pragma once

#include "platform/DesktopSession.h"
#include "platform/PlatformWording.h"
#include "platform/portal/PortalHotKeyService.h"

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>

// The texts worded for this desktop that screens written in QML show, read as
// PlatformWording.<name>; the texts themselves live in app/PlatformWording.h.
class PlatformWordingQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlatformWording)
    QML_SINGLETON
    Q_PROPERTY(QString chatRunsOnDevice READ chatRunsOnDevice CONSTANT)
    Q_PROPERTY(QString chatModelMissingTitle READ chatModelMissingTitle CONSTANT)
    Q_PROPERTY(QString chatModelMissingBody READ chatModelMissingBody CONSTANT)
    Q_PROPERTY(QString chatModelGone READ chatModelGone CONSTANT)
    Q_PROPERTY(QString chatFieldWithoutModel READ chatFieldWithoutModel CONSTANT)
    Q_PROPERTY(QString homeAskAIHelp READ homeAskAIHelp CONSTANT)
    Q_PROPERTY(QString homeModelPrivacy READ homeModelPrivacy CONSTANT)
    Q_PROPERTY(QString generalMicMore READ generalMicMore CONSTANT)
    Q_PROPERTY(QString generalHideTaskbarIcon READ generalHideTaskbarIcon CONSTANT)
    Q_PROPERTY(QString generalHideTaskbarIconNote READ generalHideTaskbarIconNote CONSTANT)
    Q_PROPERTY(QString dictatingTranslateMore READ dictatingTranslateMore CONSTANT)
    Q_PROPERTY(QString dictatingAutoSubmitWayland READ dictatingAutoSubmitWayland CONSTANT)
    Q_PROPERTY(QString dictatingMuteMore READ dictatingMuteMore CONSTANT)
    Q_PROPERTY(QString privacyBlurb READ privacyBlurb CONSTANT)
    Q_PROPERTY(QString privacyHistoryMore READ privacyHistoryMore CONSTANT)
    Q_PROPERTY(QString privacyTrainingLogMore READ privacyTrainingLogMore CONSTANT)
    Q_PROPERTY(QString privacyShowInFiles READ privacyShowInFiles CONSTANT)
    Q_PROPERTY(QString appearanceHighContrastNote READ appearanceHighContrastNote CONSTANT)
    Q_PROPERTY(QString appearanceSampleText READ appearanceSampleText CONSTANT)
    Q_PROPERTY(QString appearanceTextSizeCaption READ appearanceTextSizeCaption CONSTANT)
    Q_PROPERTY(QString aboutDiagnosticsMore READ aboutDiagnosticsMore CONSTANT)
    Q_PROPERTY(QString cleanupRunsOnDevice READ cleanupRunsOnDevice CONSTANT)
    Q_PROPERTY(QString cleanupToneApps READ cleanupToneApps CONSTANT)
    Q_PROPERTY(QString cleanupRulesMore READ cleanupRulesMore CONSTANT)
    Q_PROPERTY(QString shortcutCopyLines READ shortcutCopyLines CONSTANT)
    Q_PROPERTY(QString shortcutCopyLinesName READ shortcutCopyLinesName CONSTANT)
    // Whether the desktop's shortcut can only be tapped (its custom shortcuts
    // run a command on the press alone; its global shortcuts report no
    // release): the screens then say so. It follows what the desktop really
    // bound.
    Q_PROPERTY(bool shortcutTapOnly READ shortcutTapOnly NOTIFY shortcutChanged)

public:
    explicit PlatformWordingQml(QObject* parent = nullptr)
        : QObject(parent)
    {
        if (PortalHotKeyService* portal = PortalHotKeyService::active())
            connect(portal, &PortalHotKeyService::bindingChanged, this, &PlatformWordingQml::shortcutChanged);
    }

    static QString chatRunsOnDevice() { return text(PlatformWording::chatRunsOnDevice); }
    static QString chatModelMissingTitle() { return text(PlatformWording::chatModelMissingTitle); }
    static QString chatModelMissingBody() { return text(PlatformWording::chatModelMissingBody); }
    static QString chatModelGone() { return text(PlatformWording::chatModelGone); }
    static QString chatFieldWithoutModel() { return text(PlatformWording::chatFieldWithoutModel); }
    static QString homeAskAIHelp() { return text(PlatformWording::homeAskAIHelp); }
    static QString homeModelPrivacy() { return text(PlatformWording::homeModelPrivacy); }
    static QString generalMicMore() { return text(PlatformWording::generalMicMore); }
    static QString generalHideTaskbarIcon() { return text(PlatformWording::generalHideTaskbarIcon); }
    static QString generalHideTaskbarIconNote() { return hideTaskbarIconNote(DesktopSession::current()); }
    // The reason the switch is off, for the desktop it is shown on.
    static QString hideTaskbarIconNote(const DesktopSession::Info& session)
    {
        if (session.kind != DesktopSession::Kind::Wayland)
            return text(PlatformWording::generalHideTaskbarIconNote);
        if (session.compositor != DesktopSession::Compositor::Wlroots)
            return text(PlatformWording::generalHideTaskbarIconNoteWayland);
        return text(PlatformWording::generalHideTaskbarIconNoteNoTaskbar)
            .arg(session.desktopName.isEmpty() ? QStringLiteral("sway") : session.desktopName);
    }
    static QString dictatingTranslateMore() { return text(PlatformWording::dictatingTranslateMore); }
    static QString dictatingAutoSubmitWayland() { return text(PlatformWording::dictatingAutoSubmitWayland); }
    static QString dictatingMuteMore() { return text(PlatformWording::dictatingMuteMore); }
    static QString privacyBlurb() { return text(PlatformWording::privacyBlurb); }
    static QString privacyHistoryMore() { return text(PlatformWording::privacyHistoryMore); }
    static QString privacyTrainingLogMore() { return text(PlatformWording::privacyTrainingLogMore); }
    static QString privacyShowInFiles() { return text(PlatformWording::privacyShowInFiles); }
    static QString appearanceHighContrastNote() { return text(PlatformWording::appearanceHighContrastNote); }
    static QString appearanceSampleText() { return text(PlatformWording::appearanceSampleText); }
    static QString appearanceTextSizeCaption() { return text(PlatformWording::appearanceTextSizeCaption); }
    static QString aboutDiagnosticsMore() { return text(PlatformWording::aboutDiagnosticsMore); }
    static QString cleanupRunsOnDevice() { return text(PlatformWording::cleanupRunsOnDevice); }
    static QString cleanupToneApps() { return text(PlatformWording::cleanupToneApps); }
    static QString cleanupRulesMore() { return text(PlatformWording::cleanupRulesMore); }
    static QString shortcutCopyLines() { return text(PlatformWording::shortcutCopyLines); }
    static QString shortcutCopyLinesName() { return text(PlatformWording::shortcutCopyLinesName); }
    static bool shortcutTapOnly()
    {
        if (const PortalHotKeyService* portal = PortalHotKeyService::active(); portal && portal->bound())
            return !portal->reportsReleases();
        const DesktopSession::Info& session = DesktopSession::current();
        return session.kind == DesktopSession::Kind::Wayland && !DesktopSession::usesCompositorBindings(session);
    }

Q_SIGNALS:
    void shortcutChanged();

private:
    static QString text(const char* source) { return QCoreApplication::translate("PlatformWording", source); }
};
