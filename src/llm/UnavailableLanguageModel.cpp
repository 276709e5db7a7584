#include "llm/UnavailableLanguageModel.h"

#include <QRegularExpression>

namespace {

const std::pair<const char*, const char*> builtInStyles[] = {
    {"raw", "Raw"},
    {"plain-transcript", "Minimal"},
    {"polished-paragraph", "Polished"},
    {"polished-bullets", "Polished + bullets"},
    {"time-entry", "Time entry"},
    {"email", "Email"},
    {"chat", "Chat message"},
    {"one-line", "One line"},
};

} // namespace

AppTone UnavailableLanguageModel::tone(const std::optional<QString>&)
{
    return AppTone::Neutral;
}

QList<LanguageModelServices::AppStyleRule> UnavailableLanguageModel::loadAppStyles()
{
    return {};
}

std::optional<QString> UnavailableLanguageModel::appStyleMode(const std::optional<QString>& bundleID,
    const QList<AppStyleRule>& rules)
{
    if (!bundleID || bundleID->isEmpty())
        return std::nullopt;
    const QString id = bundleID->toLower();
    for (const AppStyleRule& rule : rules) {
        if (rule.bundleID == id)
            return rule.mode;
    }
    return std::nullopt;
}

void UnavailableLanguageModel::prewarm(const QString&, const QString&, const QString&) { }
void UnavailableLanguageModel::prewarmListShaping() { }
void UnavailableLanguageModel::prefill(const QString&, const QString&, const QString&, const QString&, AppTone) { }
void UnavailableLanguageModel::warmUp() { }

QCoro::Task<std::optional<QString>> UnavailableLanguageModel::ask(QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UnavailableLanguageModel::markOnDevice(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UnavailableLanguageModel::markWorkLog(QString)
{
    co_return std::nullopt;
}

QCoro::Task<LanguageModelServices::CleanupOutcome> UnavailableLanguageModel::cleanup(QString mode, QString,
    QString, QString text, AppTone)
{
    CleanupOutcome outcome;
    outcome.text = text;
    if (mode == QLatin1String("raw"))
        outcome.verdict = QStringLiteral("raw-mode");
    else if (text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() < 3)
        outcome.verdict = QStringLiteral("skipped: under 3 words");
    else
        outcome.verdict = QStringLiteral("model-failed: language model unavailable");
    co_return outcome;
}

bool UnavailableLanguageModel::needsCleanup(const QString&)
{
    return false;
}

LanguageModelServices::ResolvedStyle UnavailableLanguageModel::resolve(const QString& mode, const QString& legacy)
{
    if (mode.startsWith(QLatin1String("custom:")))
        return {QStringLiteral("polished-bullets"), QString()}; // no stored custom styles
    if (mode == QLatin1String("email") || mode == QLatin1String("chat") || mode == QLatin1String("one-line"))
        return {QStringLiteral("polished-paragraph"), QString()};
    if (mode == QLatin1String("time-entry"))
        return {mode, QString()};
    return {mode, legacy};
}

QString UnavailableLanguageModel::displayName(const QString& mode)
{
    for (const auto& [id, name] : builtInStyles) {
        if (mode == QLatin1String(id))
            return QString::fromUtf8(name);
    }
    if (mode.startsWith(QLatin1String("custom:")))
        return QStringLiteral("Custom (deleted)");
    return mode;
}

QList<LanguageModelServices::StyleChoice> UnavailableLanguageModel::pickable()
{
    QList<StyleChoice> choices;
    for (const auto& [id, name] : builtInStyles)
        choices.append({QString::fromLatin1(id), QString::fromUtf8(name)});
    return choices;
}

bool UnavailableLanguageModel::migrateLegacyPrompt()
{
    return false; // no style store to move the prompt into yet
}

QCoro::Task<std::optional<QString>> UnavailableLanguageModel::translate(QString, QString, QString)
{
    co_return std::nullopt;
}
