#pragma once

#include "insertion/InsertionServices.h"

// No way to type into other applications yet: the text is left on the
// clipboard ("clipboard-only"), Accessibility counts as not granted, and
// nothing is watched. Linux asks no microphone permission of applications.
class NoInsertion : public InsertionServices {
public:
    QCoro::Task<PasteOutcome> paste(QString text, std::optional<RunningApp> target) override;
    QString selectedText(const std::optional<RunningApp>& app) override;
    void enableEnhancedAccessibility(const std::optional<RunningApp>& app) override;
    bool accessibilityTrusted() override;
    void requestAccessibilityTrust() override;
    MicAuthorization microphoneAuthorization() override;
    QList<PermissionProblem> problems(bool accessibilityTrusted, MicAuthorization microphone) override;
    std::optional<QString> secureInputHolder() override;
    std::unique_ptr<EditWatcher> makeEditWatcher(const LearnContext& context,
        std::function<void(const QString&, const QString&)> onCorrection) override;
};
