#include "shell/MenuBarView.h"

#include "app/AppDelegate.h"
#include "app/DictationModel.h"
#include "app/HotKeyFormat.h"
#include "platform/SymbolIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>

namespace {

constexpr double cacheSeconds = 3.0;
const QString warning = QStringLiteral("\u26A0\uFE0E ");

QString problemText(PermissionProblem problem)
{
    return problem == PermissionProblem::microphone ? QStringLiteral("Vocelle can\u2019t hear you")
                                                    : QStringLiteral("Vocelle can\u2019t paste into other apps");
}

// Names from elsewhere (devices, styles, languages, applications) shown as
// they are: a menu takes a lone "&" as the mark of a mnemonic and hides it.
QString literal(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QIcon choiceIcon(bool chosen)
{
    return SymbolIcons::icon(chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                             QGuiApplication::palette().color(QPalette::WindowText));
}

} // namespace

MenuBarView::MenuBarView(DictationModel* model, Actions actions, QObject* parent)
    : QObject(parent)
    , model_(model)
    , actions_(std::move(actions))
{
}

double MenuBarView::now() const
{
    return actions_.monotonicSeconds ? actions_.monotonicSeconds() : 0;
}

std::vector<AudioInputDevice> MenuBarView::cachedInputs()
{
    if (micCache_ && now() - micCache_->at < cacheSeconds)
        return micCache_->list;
    micCache_ = MicCache{now(), actions_.inputs ? actions_.inputs() : std::vector<AudioInputDevice>{}};
    return micCache_->list;
}

QList<CleanupStyles::Choice> MenuBarView::cachedStyles()
{
    if (styleCache_ && now() - styleCache_->at < cacheSeconds)
        return styleCache_->list;
    styleCache_ = StyleCache{now(), actions_.styles ? actions_.styles() : QList<CleanupStyles::Choice>{}};
    return styleCache_->list;
}

QString MenuBarView::styleName()
{
    const QString mode = model_ ? model_->config().cleanupMode : QString();
    for (const CleanupStyles::Choice& choice : cachedStyles()) {
        if (choice.mode == mode)
            return choice.name;
    }
    return QStringLiteral("Custom (deleted)");
}

QString MenuBarView::shortcutText(quint32 id, const QString& keys) const
{
    // Keys the desktop never hands over would do nothing: said so instead.
    const bool heard = id == 1 ? !model_->hotKeyConflict() : !model_->unheardHotKeys().contains(id);
    return heard ? keys : QStringLiteral("shortcut not heard");
}

void MenuBarView::build(QMenu& menu)
{
    // Submenus are children of the menu, not only actions of it.
    for (QMenu* sub : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    menu.clear();
    DictationModel* model = model_;
    if (!model)
        return;
    const Config& config = model->config();
    auto call = [](const std::function<void()>& action) {
        return [action] {
            if (action)
                action();
        };
    };
    QPointer<DictationModel> weak(model);
    auto onModel = [weak](auto work) {
        return [weak, work] {
            if (weak)
                work(*weak);
        };
    };

    // 1-4: dictation, the assistant windows, translation. The first three
    // wait until the first-run setup is done.
    const bool settingUp = model->showOnboarding();
    const QString dictate = model->isRecording()
        ? QStringLiteral("Stop dictating")
        : QStringLiteral("Dictate  (") + shortcutText(1, HotKeyFormat::string(config.hotKeyCode, config.hotKeyModifiers))
            + QLatin1Char(')');
    QAction* dictateItem = menu.addAction(dictate);
    dictateItem->setEnabled(!settingUp || model->isRecording());
    connect(dictateItem, &QAction::triggered, this, onModel([](DictationModel& m) { m.pressRecord(); }));
    QAction* askItem = menu.addAction(QStringLiteral("Ask AI\u2026  (")
                                      + shortcutText(3, HotKeyFormat::string(config.askHotKeyCode, config.askHotKeyModifiers))
                                      + QLatin1Char(')'));
    askItem->setEnabled(!settingUp);
    connect(askItem, &QAction::triggered, this, call(actions_.openAskAI));
    QAction* brainstormItem = menu.addAction(QStringLiteral("Brainstorm\u2026"));
    brainstormItem->setEnabled(!settingUp);
    connect(brainstormItem, &QAction::triggered, this, call(actions_.openBrainstorm));
    QAction* translate = menu.addAction(QStringLiteral("Translate \u2192 ") + literal(config.translateLang));
    translate->setCheckable(true);
    translate->setChecked(config.translateEnabled);
    connect(translate, &QAction::triggered, this, [weak](bool on) {
        if (weak)
            weak->update(QStringLiteral("translateEnabled"), QVariant(on));
    });
    menu.addSeparator();

    // 6-9: the last dictation, microphone and style.
    const bool noLast = model->lastDictation().isEmpty();
    QAction* copy = menu.addAction(QStringLiteral("Copy last dictation"));
    copy->setEnabled(!noLast);
    connect(copy, &QAction::triggered, this, onModel([](DictationModel& m) { m.copyLastDictation(); }));
    const QString pasteText = config.pasteLastHotKeyCode < 0
        ? QStringLiteral("Paste last dictation")
        : QStringLiteral("Paste last dictation  (") + shortcutText(5, model->pasteLastHotKeyDisplay()) + QLatin1Char(')');
    QAction* paste = menu.addAction(pasteText);
    paste->setEnabled(!noLast && !model->isRecording() && !model->busy());
    connect(paste, &QAction::triggered, this, onModel([](DictationModel& m) { m.pasteLastDictation(); }));
    QMenu* mic = menu.addMenu(QStringLiteral("Microphone"));
    micOptions(*mic);
    QMenu* style = menu.addMenu(QStringLiteral("Cleanup style: ") + literal(styleName()));
    styleOptions(*style);
    menu.addSeparator();

    // 11-15: status, warnings, the main window, an update.
    menu.addAction(literal(model->status()))->setEnabled(false);
    if (const QString problem = model->modelProblem(); !problem.isEmpty()) {
        // The speech model's trouble, as every screen says it; its Retry is on General.
        connect(menu.addAction(warning + literal(problem)), &QAction::triggered, this, [weak, open = actions_.openMain] {
            if (weak)
                weak->setPendingTab(Tab::general);
            if (open)
                open();
        });
    }
    if (const QString unsaved = model->saveProblemShort(); !unsaved.isEmpty())
        connect(menu.addAction(warning + literal(unsaved)), &QAction::triggered, this, [weak, open = actions_.openMain] {
            if (weak)
                weak->setPendingTab(Tab::home);
            if (open)
                open();
        });
    for (const PermissionProblem problem : model->permissionProblems()) {
        connect(menu.addAction(warning + problemText(problem) + QStringLiteral(" \u2014 fix\u2026")),
                &QAction::triggered, this, [fix = actions_.fixPermission, problem] {
                    if (fix)
                        fix(problem);
                });
    }
    if (const auto holder = model->secureInputHolder()) {
        connect(menu.addAction(warning + QStringLiteral("Shortcuts blocked by ") + literal(*holder) +
                               QStringLiteral(" \u2014 details\u2026")),
                &QAction::triggered, this, call(actions_.openMain));
    }
    connect(menu.addAction(QStringLiteral("Open Vocelle\u2026")), &QAction::triggered, this, call(actions_.openMain));
    if (actions_.updateInstalled && actions_.updateInstalled()) {
        const bool waiting = AppDelegate::instance()->restartWaiting();
        connect(menu.addAction(waiting ? QStringLiteral("Restarting once this dictation is done")
                                       : QStringLiteral("Restart to finish updating")),
                &QAction::triggered, this, call(actions_.restart));
    } else if (const auto version = model->updateVersion()) {
        connect(menu.addAction(QStringLiteral("Update available: v") + *version + QStringLiteral("\u2026")),
                &QAction::triggered, this, call(actions_.openUpdate));
    }
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Quit")), &QAction::triggered, this, call(actions_.quit));
}

void MenuBarView::micOptions(QMenu& menu)
{
    const QString chosen = model_->config().inputDeviceUID;
    const std::vector<AudioInputDevice> devices = cachedInputs();
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    QPointer<DictationModel> weak(model_);
    auto row = [&](const QString& name, const QString& uid) {
        QAction* action = menu.addAction(choiceIcon(uid == chosen), literal(name));
        action->setCheckable(true);
        action->setChecked(uid == chosen);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [weak, uid] {
            if (weak)
                weak->setInputDevice(uid);
        });
    };
    row(QStringLiteral("System default"), QString());
    bool listed = false;
    for (const AudioInputDevice& device : devices) {
        row(device.name, device.uid);
        listed = listed || device.uid == chosen;
    }
    if (!chosen.isEmpty() && !listed)
        row(QStringLiteral("Selected device (unavailable)"), chosen);
}

void MenuBarView::styleOptions(QMenu& menu)
{
    const Config& config = model_->config();
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    QPointer<DictationModel> weak(model_);
    for (const CleanupStyles::Choice& choice : cachedStyles()) {
        const bool chosen = choice.mode == config.cleanupMode;
        QAction* action = menu.addAction(choiceIcon(chosen), literal(choice.name));
        action->setCheckable(true);
        action->setChecked(chosen);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [weak, mode = choice.mode] {
            if (weak)
                weak->update(QStringLiteral("cleanupMode"), QVariant(mode));
        });
    }
    if (config.styleHotKeyCode >= 0) {
        menu.addSeparator();
        connect(menu.addAction(QStringLiteral("Switch to previous  (") + shortcutText(6, model_->styleHotKeyDisplay())
                               + QLatin1Char(')')),
                &QAction::triggered, this, [weak] {
                    if (weak)
                        weak->flipStyle();
                });
    }
    if (config.perAppStyles) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Apps with their own rule keep it"))->setEnabled(false);
    }
}
