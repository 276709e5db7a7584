#include "insertion/NoInsertion.h"

#include <QClipboard>
#include <QGuiApplication>

QCoro::Task<InsertionServices::PasteOutcome> NoInsertion::paste(QString text, std::optional<RunningApp>)
{
    if (QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(text);
    co_return PasteOutcome {QStringLiteral("clipboard-only"), std::nullopt};
}

QString NoInsertion::selectedText(const std::optional<RunningApp>&)
{
    return {};
}

void NoInsertion::enableEnhancedAccessibility(const std::optional<RunningApp>&) { }

bool NoInsertion::accessibilityTrusted()
{
    return false;
}

void NoInsertion::requestAccessibilityTrust() { }

InsertionServices::MicAuthorization NoInsertion::microphoneAuthorization()
{
    return MicAuthorization::authorized;
}

QList<InsertionServices::PermissionProblem> NoInsertion::problems(bool accessibilityTrusted, MicAuthorization microphone)
{
    QList<PermissionProblem> list;
    if (microphone == MicAuthorization::restricted || microphone == MicAuthorization::denied)
        list.append(PermissionProblem::microphone);
    if (!accessibilityTrusted)
        list.append(PermissionProblem::accessibility);
    return list;
}

std::optional<QString> NoInsertion::secureInputHolder()
{
    return std::nullopt; // X11 has no detectable secure keyboard entry
}

std::unique_ptr<InsertionServices::EditWatcher> NoInsertion::makeEditWatcher(const LearnContext&,
    std::function<void(const QString&, const QString&)>)
{
    return nullptr;
}
