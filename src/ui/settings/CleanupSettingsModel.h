#pragma once

#include "llm/CleanupStyle.h"
#include "platform/RunningApp.h"
#include "ui/settings/AppRulesModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>

class DictationModel;

// The Cleanup settings page: the cleanup style with its spelling and tone,
// the user's own styles, per-application rules, quick dictations and the
// finishing touches. Settings go through the session one key at a time; the
// styles and rules are read from and written to their stores.
class CleanupSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    Q_PROPERTY(QVariantList styles READ stylesValue NOTIFY stylesChanged)
    Q_PROPERTY(AppRulesModel* appRules READ appRules CONSTANT)
    Q_PROPERTY(int lastShortMs READ lastShortMs NOTIFY lastShortMsChanged)
    Q_PROPERTY(bool modelAvailable READ modelAvailable NOTIFY modelAvailableChanged)

public:
    // A running application offered for a new rule.
    struct AppChoice {
        QString bundleID; // lower-cased; the identity
        QString name;
        bool operator==(const AppChoice&) const = default;
    };

    explicit CleanupSettingsModel(QObject* parent = nullptr);

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);
    QObject* sessionObject() const;
    void setSessionObject(QObject* session);

    const QList<CleanupStyle>& styles() const { return styles_; }
    AppRulesModel* appRules() { return &appRules_; }
    int lastShortMs() const { return lastShortMs_; }
    bool modelAvailable() const { return modelAvailable_; }

    // Where the running applications come from (the window system by default).
    void setRunningAppsSource(std::function<QList<RunningApp>()> source);

    // Reads the styles and the rules from their files again (the page appears,
    // the style editor closed).
    Q_INVOKABLE void reload();
    Q_INVOKABLE void refreshAvailability();

    // The choices of a style picker showing `current`: {label, mode, divider}.
    QVariantList styleOptions(const QString& current) const;
    // The label `current` shows with in its picker; empty when no choice matches.
    QString styleLabel(const QString& current) const;
    // The saved style a "custom:" mode names; empty when none.
    QString selectedCustomStyleName(const QString& mode) const;
    QString customStylesCaption(const QString& mode) const;
    // The same for QML, which hands in `styles` so its bindings follow them.
    Q_INVOKABLE QVariantList styleOptions(const QString& current, const QVariantList& styles) const;
    Q_INVOKABLE QString styleLabel(const QString& current, const QVariantList& styles) const;
    Q_INVOKABLE QString customStylesCaption(const QString& mode, const QVariantList& styles) const;
    Q_INVOKABLE static QString spellingLabel(const QString& value);

    // Style section.
    Q_INVOKABLE void chooseStyle(const QString& mode);

    // Rules for apps.
    Q_INVOKABLE void setRuleMode(const QString& bundleID, const QString& appName, const QString& mode);
    Q_INVOKABLE void removeRule(const QString& bundleID);
    Q_INVOKABLE void addRule(const QString& bundleID, const QString& name);
    // The running applications without a rule: {bundleID, name}.
    Q_INVOKABLE QVariantList ruleCandidates() const;
    static QList<AppChoice> dictatableApps(const QList<RunningApp>& running, const QString& ownID, qint64 ownPid);

    // Quick dictations.
    Q_INVOKABLE void setSkipQuick(bool on);
    Q_INVOKABLE void slideShortCutoff(double seconds);
    Q_INVOKABLE static QString shortDictationHint(qint64 ms);

    // Finishing touches: {say, get} of the example boxes.
    Q_INVOKABLE static QVariantMap punctuationExample();
    Q_INVOKABLE static QVariantMap formatExample(bool lowercaseFirst, bool noTrailingPeriod);

    // The note shown while the on-device model cannot be used.
    Q_INVOKABLE static QString unavailableNote();

Q_SIGNALS:
    void sessionChanged();
    void stylesChanged();
    void lastShortMsChanged();
    void modelAvailableChanged();

private:
    static QVariantList optionsFor(const QString& current, const QList<CleanupStyle>& styles);
    static QString labelFor(const QString& current, const QList<CleanupStyle>& styles);
    static QString customNameFor(const QString& mode, const QList<CleanupStyle>& styles);
    static QString captionFor(const QString& mode, const QList<CleanupStyle>& styles);
    QVariantList stylesValue() const;
    void setStyles(const QList<CleanupStyle>& styles);
    void setLastShortMs(int ms);
    void write(const QString& key, const QJsonValue& value);

    QPointer<DictationModel> session_;
    QList<CleanupStyle> styles_;
    AppRulesModel appRules_;
    int lastShortMs_ = 3000;
    bool modelAvailable_ = false;
    std::function<QList<RunningApp>()> runningApps_;
};
