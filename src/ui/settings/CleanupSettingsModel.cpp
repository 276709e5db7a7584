#include "ui/settings/CleanupSettingsModel.h"

#include "app/DictationModel.h"
#include "platform/PlatformWording.h"
#include "llm/ModelAvailability.h"
#include "llm/AppStyles.h"
#include "llm/CleanupStyles.h"
#include "llm/LanguageModel.h"
#include "platform/Desktop.h"
#include "platform/WindowSystem.h"
#include "storage/Config.h"
#include "text/OutputFormat.h"
#include "text/SpokenPunctuation.h"

#include <QCollator>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonValue>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString customPrefix = QStringLiteral("custom:");

// The built-in choices of every style picker, in menu order.
struct BuiltIn {
    const char* label;
    const char* mode;
};
constexpr BuiltIn builtIns[] = {
    {QT_TRANSLATE_NOOP("CleanupSettingsModel", "Raw \u2014 exact words"), "raw"},
    {QT_TRANSLATE_NOOP("CleanupSettingsModel", "Minimal \u2014 punctuation & caps"), "plain-transcript"},
    {QT_TRANSLATE_NOOP("CleanupSettingsModel", "Polished \u2014 clean prose"), "polished-paragraph"},
    {QT_TRANSLATE_NOOP("CleanupSettingsModel", "Polished + bullets"), "polished-bullets"},
    {QT_TRANSLATE_NOOP("CleanupSettingsModel", "Email \u2014 greeting, paragraphs, sign-off"), "email"},
    {QT_TRANSLATE_NOOP("CleanupSettingsModel", "Chat message \u2014 no final full stop"), "chat"},
    {QT_TRANSLATE_NOOP("CleanupSettingsModel", "One line \u2014 for terminals and search boxes"), "one-line"},
    {QT_TRANSLATE_NOOP("CleanupSettingsModel", "Time entry \u2014 work done, as bullets"), "time-entry"},
};

QVariantMap choice(const QString& label, const QString& mode)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("mode"), mode}, {QStringLiteral("divider"), false}};
}

QVariantMap divider()
{
    return {{QStringLiteral("label"), QString()}, {QStringLiteral("mode"), QString()},
            {QStringLiteral("divider"), true}};
}

QVariantMap example(const QString& say, const QString& get)
{
    return {{QStringLiteral("say"), say}, {QStringLiteral("get"), get}};
}

// This application's own id, as the window system would report it.
QString ownApplicationID()
{
    QString id = QGuiApplication::desktopFileName();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    if (id.isEmpty())
        id = QCoreApplication::applicationName();
    return id.toLower();
}

} // namespace

CleanupSettingsModel::CleanupSettingsModel(QObject* parent)
    : QObject(parent)
    , runningApps_([] { return Desktop::windowSystem().runningApps(); })
{
    // The cutoff restored when skipping is switched back on, from the file.
    lastShortMs_ = int(std::max<qint64>(3000, Config::decode(Config::raw()).shortDictationMs));
    styles_ = CleanupStyles::load();
    appRules_.replace(AppStyles::load());
    modelAvailable_ = LanguageModel::systemDefault()->currentAvailability().available;
    // A model that arrives or goes (downloaded, copied in, removed) shows at once.
    connect(ModelAvailability::shared(), &ModelAvailability::changed, this, &CleanupSettingsModel::refreshAvailability);
}

void CleanupSettingsModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    session_ = session;
    Q_EMIT sessionChanged();
}

QObject* CleanupSettingsModel::sessionObject() const
{
    return session_.data();
}

void CleanupSettingsModel::setSessionObject(QObject* session)
{
    setSession(qobject_cast<DictationModel*>(session));
}

void CleanupSettingsModel::setRunningAppsSource(std::function<QList<RunningApp>()> source)
{
    runningApps_ = std::move(source);
}

void CleanupSettingsModel::reload()
{
    setStyles(CleanupStyles::load());
    appRules_.replace(AppStyles::load());
}

void CleanupSettingsModel::refreshAvailability()
{
    const bool available = LanguageModel::systemDefault()->currentAvailability().available;
    if (available == modelAvailable_)
        return;
    modelAvailable_ = available;
    Q_EMIT modelAvailableChanged();
}

QVariantList CleanupSettingsModel::styleOptions(const QString& current) const
{
    return optionsFor(current, styles_);
}

QVariantList CleanupSettingsModel::optionsFor(const QString& current, const QList<CleanupStyle>& styles)
{
    QVariantList options;
    for (const BuiltIn& b : builtIns)
        options.append(choice(tr(b.label), QString::fromLatin1(b.mode)));
    if (!styles.isEmpty()) {
        options.append(divider());
        for (const CleanupStyle& s : styles)
            options.append(choice(s.name, customPrefix + s.id));
    }
    if (current.startsWith(customPrefix)) {
        const bool known = std::any_of(styles.begin(), styles.end(),
                                       [&](const CleanupStyle& s) { return customPrefix + s.id == current; });
        if (!known) {
            options.append(divider());
            options.append(choice(tr("Deleted style \u2014 using ")
                                      + CleanupStyles::displayName(QStringLiteral("polished-bullets")),
                                  current));
        }
    }
    return options;
}

QString CleanupSettingsModel::styleLabel(const QString& current) const
{
    return labelFor(current, styles_);
}

QString CleanupSettingsModel::labelFor(const QString& current, const QList<CleanupStyle>& styles)
{
    for (const QVariant& v : optionsFor(current, styles)) {
        const QVariantMap o = v.toMap();
        if (!o.value(QStringLiteral("divider")).toBool() && o.value(QStringLiteral("mode")).toString() == current)
            return o.value(QStringLiteral("label")).toString();
    }
    return {};
}

QString CleanupSettingsModel::selectedCustomStyleName(const QString& mode) const
{
    return customNameFor(mode, styles_);
}

QString CleanupSettingsModel::customNameFor(const QString& mode, const QList<CleanupStyle>& styles)
{
    if (!mode.startsWith(customPrefix))
        return {};
    const QString id = mode.mid(customPrefix.size());
    for (const CleanupStyle& s : styles) {
        if (s.id == id)
            return s.name;
    }
    return {};
}

QString CleanupSettingsModel::customStylesCaption(const QString& mode) const
{
    return captionFor(mode, styles_);
}

QString CleanupSettingsModel::captionFor(const QString& mode, const QList<CleanupStyle>& styles)
{
    const QString name = customNameFor(mode, styles);
    if (name.isEmpty())
        return tr("Your own cleanup instructions, saved and named.");
    return tr("Using \u201c") + name + tr("\u201d.");
}

namespace {

QList<CleanupStyle> stylesOf(const QVariantList& list)
{
    QList<CleanupStyle> styles;
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        styles.append({m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("name")).toString(),
                       m.value(QStringLiteral("prompt")).toString()});
    }
    return styles;
}

} // namespace

QVariantList CleanupSettingsModel::styleOptions(const QString& current, const QVariantList& styles) const
{
    return optionsFor(current, stylesOf(styles));
}

QString CleanupSettingsModel::styleLabel(const QString& current, const QVariantList& styles) const
{
    return labelFor(current, stylesOf(styles));
}

QString CleanupSettingsModel::customStylesCaption(const QString& mode, const QVariantList& styles) const
{
    return captionFor(mode, stylesOf(styles));
}

QString CleanupSettingsModel::spellingLabel(const QString& value)
{
    if (value == QLatin1String("en-GB"))
        return tr("British (en-GB)");
    if (value == QLatin1String("en-AU"))
        return tr("Australian (en-AU)");
    return tr("Follow my words");
}

void CleanupSettingsModel::chooseStyle(const QString& mode)
{
    write(QStringLiteral("cleanupMode"), mode);
}

void CleanupSettingsModel::setRuleMode(const QString& bundleID, const QString& appName, const QString& mode)
{
    appRules_.replace(AppStyles::set(bundleID, appName, mode));
}

void CleanupSettingsModel::removeRule(const QString& bundleID)
{
    appRules_.replace(AppStyles::remove(bundleID));
}

void CleanupSettingsModel::addRule(const QString& bundleID, const QString& name)
{
    // A new rule starts with the current global style.
    const QString mode = session_ ? session_->config().cleanupMode : Config::decode(Config::raw()).cleanupMode;
    appRules_.replace(AppStyles::set(bundleID, name, mode));
}

QList<CleanupSettingsModel::AppChoice> CleanupSettingsModel::dictatableApps(const QList<RunningApp>& running,
                                                                           const QString& ownID, qint64 ownPid)
{
    const QString own = ownID.toLower();
    QList<AppChoice> apps;
    QSet<QString> seen;
    for (const RunningApp& app : running) {
        const QString id = app.appId.toLower();
        if (id.isEmpty() || id == own || (ownPid > 0 && app.pid == ownPid) || seen.contains(id))
            continue;
        seen.insert(id);
        apps.append({id, app.name.trimmed().isEmpty() ? id : app.name});
    }
    // The file manager's order: case-insensitive, numbers by value. The C
    // locale's collation knows no numbers, so it sorts as English does.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const AppChoice& a, const AppChoice& b) { return collator.compare(a.name, b.name) < 0; });
    return apps;
}

QVariantList CleanupSettingsModel::ruleCandidates() const
{
    QSet<QString> ruled;
    for (const AppStyleRule& r : appRules_.rules())
        ruled.insert(r.bundleID);
    QVariantList out;
    const QList<RunningApp> running = runningApps_ ? runningApps_() : QList<RunningApp>{};
    for (const AppChoice& app : dictatableApps(running, ownApplicationID(), QCoreApplication::applicationPid())) {
        if (ruled.contains(app.bundleID))
            continue;
        out.append(QVariantMap{{QStringLiteral("bundleID"), app.bundleID}, {QStringLiteral("name"), app.name}});
    }
    return out;
}

void CleanupSettingsModel::setSkipQuick(bool on)
{
    write(QStringLiteral("shortDictationMs"), on ? qint64(lastShortMs_) : qint64(0));
}

void CleanupSettingsModel::slideShortCutoff(double seconds)
{
    const qint64 ms = qint64(std::round(seconds)) * 1000; // halves away from zero
    setLastShortMs(int(ms));
    write(QStringLiteral("shortDictationMs"), ms);
}

QString CleanupSettingsModel::shortDictationHint(qint64 ms)
{
    const qint64 words = (ms / 1000) * 150 / 60;
    QString ending;
    if (ms <= 5999)
        ending = tr(" words, one short sentence. Conservative: almost everything still gets polished.");
    else if (ms <= 10999)
        ending = tr(" words, a sentence or two. Balanced: most quick commands land instantly.");
    else if (ms <= 15999)
        ending = tr(" words, a few sentences. Fast: fewer waits, occasional missed grammar fix.");
    else
        ending = tr(" words, a full paragraph. Aggressive: expect raw phrasing on most dictations.");
    return QStringLiteral("\u2248 ") + QString::number(words) + ending;
}

QVariantMap CleanupSettingsModel::punctuationExample()
{
    const QString say = QStringLiteral("ship it comma then tell the team period new line thanks");
    return example(say, SpokenPunctuation::apply(say));
}

QVariantMap CleanupSettingsModel::formatExample(bool lowercaseFirst, bool noTrailingPeriod)
{
    const QString say = QStringLiteral("Fix the login bug in the auth handler.");
    QString get = say;
    if (lowercaseFirst)
        get = OutputFormat::lowercasingFirst(get, {}); // the example ignores the Dictionary
    if (noTrailingPeriod)
        get = OutputFormat::droppingTrailingPeriod(get);
    return example(say, get);
}

QString CleanupSettingsModel::unavailableNote()
{
    // Reworded for this desktop: cleanup runs on the bundled on-device model.
    return tr(PlatformWording::cleanupUnavailableNote);
}

QVariantList CleanupSettingsModel::stylesValue() const
{
    QVariantList list;
    for (const CleanupStyle& s : styles_)
        list.append(QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("name"), s.name},
                                {QStringLiteral("prompt"), s.prompt}});
    return list;
}

void CleanupSettingsModel::setStyles(const QList<CleanupStyle>& styles)
{
    styles_ = styles;
    Q_EMIT stylesChanged();
}

void CleanupSettingsModel::setLastShortMs(int ms)
{
    lastShortMs_ = ms;
    Q_EMIT lastShortMsChanged();
}

void CleanupSettingsModel::write(const QString& key, const QJsonValue& value)
{
    if (session_)
        session_->update(key, value);
}
