#pragma once

#include "insertion/InsertionServices.h"
#include "insertion/Paster.h"

// The session's insertion services on the Linux desktop: Paster, the
// permission and secure-input checks and EditWatcher over X11, XTest and
// AT-SPI. The learn context's element travels as an AccessibleRef inside
// the QVariant.
class DesktopInsertion final : public InsertionServices {
public:
    explicit DesktopInsertion(Paster::Services services = Paster::desktop());

    QCoro::Task<PasteOutcome> paste(QString text, std::optional<RunningApp> target) override;
    QString selectedText(const std::optional<RunningApp>& app) override;
    void enableEnhancedAccessibility(const std::optional<RunningApp>& app) override;
    bool accessibilityTrusted() override;
    bool keyboardRefused() override;
    bool clipboardNeedsFocus() override;
    void requestAccessibilityTrust() override;
    MicAuthorization microphoneAuthorization() override;
    QList<PermissionProblem> problems(bool accessibilityTrusted, MicAuthorization microphone) override;
    std::optional<QString> secureInputHolder() override;
    std::unique_ptr<EditWatcher> makeEditWatcher(const LearnContext& context,
        std::function<void(const QString&, const QString&)> onCorrection) override;

    static LearnContext toSession(const Paster::LearnContext& context);
    static Paster::LearnContext fromSession(const LearnContext& context);

private:
    Paster::Services m_services;
};
