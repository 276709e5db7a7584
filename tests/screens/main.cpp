// Renders every window of the application with fixture data into PNG files:
//   vocelle_screens OUTPUT_FOLDER
// Offscreen, with a temporary HOME holding the fixture data and a session
// object over fakes. Exits non-zero when a window does not load or render.
#include "app/DictationModel.h"
#include "app/HistoryStats.h"
#include "app/HotKeyCommand.h"
#include "app/SessionFakes.h"
#include "ui/onboarding/OnboardingViewModel.h"
#include "app/SpeechModelWords.h"
#include "llm/AppStyles.h"
#include "llm/CleanupStyles.h"
#include "llm/LanguageModel.h"
#include "platform/AudioPlatform.h"
#include "ui/settings/CleanupStylesSheetModel.h"
#include "assistant/WindowedAssistant.h"
#include "fakes/FakeAudioDevices.h"
#include "fakes/FakeLanguageModel.h"
#include "fakes/GatedSpeechEngine.h"
#include "speech/SpeechModelChooser.h"
#include "fakes/OffscreenHome.h"
#include "storage/Config.h"
#include "storage/History.h"
#include "text/Snippets.h"
#include "vocabulary/Training.h"
#include "vocabulary/TrainingLog.h"
#include "vocabulary/Vocabulary.h"
#include "ui/theme/BundledFonts.h"
#include "shell/InstalledUpdate.h"
#include "app/AppDelegate.h"
#include "ui/DictationModelSingleton.h"
#include "ui/OpenFailuresSingleton.h"
#include "ui/settings/Legal.h"
#include "ui/QmlModule.h"
#include "ui/theme/ThemeManager.h"
#include "ui/settings/TypingTestModel.h"
#include "ui/screens/training/TrainingScreenModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QFuture>
#include <QIcon>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPixmap>
#include <QPromise>
#include <QQuickItem>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlIncubator>
#include <QQuickView>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoroTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

// A few dictations, so screens that list them have something to show.
void writeFixture()
{
    const double day = 24 * 3600 * 1000.0;
    const double now = 1.7e12;
    History::save({
        {QStringLiteral("fixture-3"), now - 0.1 * day, QStringLiteral("send the draft to anna by friday"),
         QStringLiteral("Send the draft to Anna by Friday."), 6, 3200, 640, 2900, QStringLiteral("thunderbird")},
        {QStringLiteral("fixture-2"), now - 1.2 * day, QStringLiteral("remind me to book the train"),
         QStringLiteral("Remind me to book the train."), 6, 2600, 510, 2300, QStringLiteral("org.gnome.TextEditor")},
        {QStringLiteral("fixture-1"), now - 3.5 * day, QStringLiteral("the meeting moved to ten thirty"),
         QStringLiteral("The meeting moved to 10:30."), 5, 2400, 480, 2100, QStringLiteral("discord")},
    });
    // Two custom styles and rules for two applications, one with a deleted style.
    CleanupStyles::add(QStringLiteral("Client email"),
                       QStringLiteral("Write it as a friendly email.\nKeep it short and direct.\nUse British spelling."));
    CleanupStyles::add(QStringLiteral("Standup notes"), QString());
    AppStyles::set(QStringLiteral("thunderbird"), QStringLiteral("Thunderbird"), QStringLiteral("email"));
    AppStyles::set(QStringLiteral("org.gnome.terminal"), QStringLiteral("Terminal"), QStringLiteral("custom:GONE"));
    // The first run is over: its sheet (drawn on its own) would otherwise
    // open over every main window drawn here and take the keyboard from it.
    Config::set(QStringLiteral("onboarded"), true);
}

// Sixty days of dictations, a few a day at the hours people work, with a
// gap now and then; the newest is a few minutes old.
void writeLongFixture(double now)
{
    const double minute = 60 * 1000.0;
    const QString apps[] = {QStringLiteral("thunderbird"), QStringLiteral("org.gnome.TextEditor"),
        QStringLiteral("firefox"), QStringLiteral("slack")};
    const QString texts[] = {QStringLiteral("Send the draft to Anna by Friday."),
        QStringLiteral("Remind me to book the train for the conference in Lyon."),
        QStringLiteral("The meeting moved to 10:30, and the agenda is in the shared folder."),
        QStringLiteral("Thanks, that works for me.")};
    QList<HistoryEntry> entries;
    const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(now)).date();
    int n = 0;
    for (int d = 0; d < 60; ++d) {
        if (d % 9 == 4)
            continue; // a day off
        const int perDay = 2 + (d * 7) % 5;
        for (int k = 0; k < perDay; ++k, ++n) {
            const QTime time((8 + (k * 3 + d) % 11), (k * 13 + d * 7) % 60);
            double at = double(QDateTime(today.addDays(-d), time).toMSecsSinceEpoch());
            if (at > now)
                at = now - (k + 1) * 17 * minute;
            const QString text = texts[n % 4];
            const qint64 words = qint64(text.split(QLatin1Char(' ')).size());
            entries.append({QStringLiteral("long-%1").arg(n), at, text.toLower(), text, words,
                2200.0 + (n % 6) * 700, 380.0 + (n % 5) * 60, 1900.0 + (n % 6) * 600, apps[n % 4]});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const HistoryEntry& a, const HistoryEntry& b) { return a.at > b.at; });
    History::save(entries);
}

bool grab(QQuickWindow* window, const QString& name, const QDir& out);
bool tabToControl(QQuickWindow* window, const QString& scope, int skip = 0);

// The sheet said when no program opened the support mail draft.
QVariantMap openFailedSheet()
{
    const OpenFailuresSingleton::Told told
        = OpenFailuresSingleton::told(QUrl(QStringLiteral("mailto:help@vocelle.app?subject=Vocelle%20help")));
    return {{QStringLiteral("heading"), told.heading}, {QStringLiteral("detail"), told.detail},
            {QStringLiteral("copyText"), told.copyText}};
}

// Makes one window of the module with its properties, or says why it could not.
std::unique_ptr<QObject> makeWindow(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties)
{
    QmlModule::prepare(engine);
    QQmlComponent component(&engine, url);
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!qobject_cast<QQuickWindow*>(object.get())) {
        std::fprintf(stderr, "screens: %s did not load: %s\n", qPrintable(url.toString()), qPrintable(component.errorString()));
        object.reset();
    }
    return object;
}

// Loads one window of the module with its properties and saves it.
bool renderWith(const QUrl& url, const QString& name, const QDir& out, const QVariantMap& properties,
    const std::function<void(QQuickWindow*)>& prepare = {})
{
    QQmlApplicationEngine engine;
    const std::unique_ptr<QObject> object = makeWindow(engine, url, properties);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        return false;
    if (prepare) {
        QCoreApplication::processEvents();
        prepare(window);
    }
    return grab(window, name, out);
}

// Loads one window and saves what it shows as OUTPUT_FOLDER/<name>.png;
// `tab` >= 0 shows that screen of the main window, `height` > 0 makes the
// window that tall (to see a whole screen at once).
bool render(const QUrl& url, const QString& name, const QDir& out, int tab = -1, int height = -1,
    QVariantMap initial = {})
{
    QQmlApplicationEngine engine;
    QmlModule::prepare(engine);
    if (tab >= 0)
        initial.insert(QStringLiteral("tab"), tab);
    if (height > 0)
        initial.insert(QStringLiteral("height"), height);
    engine.setInitialProperties(initial);
    engine.load(url);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "screens: %s did not load\n", qPrintable(url.toString()));
        return false;
    }
    return grab(window, name, out);
}

// Shows the window and saves what it shows as OUTPUT_FOLDER/<name>.png.
bool grab(QQuickWindow* window, const QString& name, const QDir& out)
{
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (!window->isExposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window->isExposed()) {
        std::fprintf(stderr, "screens: %s was not shown\n", qPrintable(name));
        return false;
    }
    // Parts made over the frames after the first are in the picture too.
    bool swapped = false;
    const auto drawn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    window->requestUpdate();
    while (!swapped && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(drawn);
    QCoreApplication::processEvents();
    if (QQmlEngine* engine = qmlEngine(window); engine && engine->incubationController()) {
        while (engine->incubationController()->incubatingObjectCount() > 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const QImage image = window->grabWindow();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "screens: %s could not be written\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A language model that answers every prompt with a list of "ok"s: the
// cleanup guard rejects it, so a test run shows its warning.
class RejectedModel final : public LanguageModel {
    class Session final : public LanguageModelSession {
    public:
        QFuture<Response> respond(const QString&, const Options&) override
        {
            // A promise kept at once (Qt 6.6 renamed the ready-future maker).
            QPromise<Response> promise;
            promise.start();
            promise.addResult(Response::answer(QStringLiteral("ok\nok\nok\nok")));
            promise.finish();
            return promise.future();
        }
        void prewarm() override {}
    };

public:
    Availability availability() override { return {true, {}}; }
    std::shared_ptr<LanguageModelSession> makeSession(const ModelTranscript&) override
    {
        return std::make_shared<Session>();
    }
};
// Saves what an already made window shows as OUTPUT_FOLDER/<name>.png.
bool grab(QWindow* shown, const QString& name, const QDir& out)
{
    auto* window = qobject_cast<QQuickWindow*>(shown);
    if (!window) {
        std::fprintf(stderr, "screens: %s was not made\n", qPrintable(name));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while ((!window->isExposed() || waited.elapsed() < 600) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage image = window->grabWindow();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "screens: %s could not be written\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The status pill with a session state given as plain values, on a
// desktop-grey backdrop, saved as OUTPUT_FOLDER/<name>.png.
bool renderHud(const QVariantMap& state, const QString& name, const QDir& out)
{
    QQmlEngine engine;
    QmlModule::prepare(engine);
    QQuickView view(&engine, nullptr);
    view.setColor(QColor(0x6b, 0x72, 0x80));
    view.setInitialProperties({{QStringLiteral("model"), state}, {QStringLiteral("translucent"), true}});
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QmlModule::hudView());
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "screens: the pill did not load\n");
        return false;
    }
    view.show();
    QElapsedTimer waited;
    waited.start();
    while (!view.isExposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage image = view.grabWindow();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "screens: %s could not be written\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The Ask AI and Brainstorm windows in their states, over the scripted model.
bool renderAssistant(const QDir& out)
{
    auto model = std::make_shared<FakeLanguageModel>();
    LanguageModel::setSystemDefault(model);
    bool ok = true;
    {
        QQmlEngine engine;
        QmlModule::prepare(engine);
        WindowedAssistant assistant;
        QObject windows; // goes before the controllers its windows show
        QmlModule::provideAssistantWindows(engine, &windows);
        ChatWindowController& chat = assistant.chatWindow();
        BrainstormWindowController& brainstorm = assistant.brainstormWindow();

        chat.openEmpty();
        ok = grab(chat.window(), QStringLiteral("ask-ai-empty"), out) && ok;
        chat.openSeeded(QStringLiteral("make this friendlier"),
            QStringLiteral("SELECTED TEXT:\nPer my last email, the report is late.\n\nINSTRUCTION:\nmake this friendlier"),
            QStringLiteral("Just a quick follow-up on my last note \u2014 the report is running a little late, "
                           "but it's on its way!"),
            true);
        ok = grab(chat.window(), QStringLiteral("ask-ai-seeded"), out) && ok;
        model->holdReplies(true);
        model->queueAnswer(QStringLiteral("Sure."));
        chat.chat()->setDraft(QStringLiteral("and a shorter one?"));
        chat.chat()->submit();
        ok = grab(chat.window(), QStringLiteral("ask-ai-thinking"), out) && ok;
        model->releaseAll();
        model->holdReplies(false);
        {
            QElapsedTimer t;
            t.start();
            while (chat.chat()->thinking() && t.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        for (int i = 0; i < 8; ++i) {
            model->queueAnswer(QStringLiteral("Here is idea number %1: keep the subject line under six words, "
                                              "lead with the ask, and close with one clear next step.").arg(i + 1));
            chat.chat()->setDraft(QStringLiteral("another idea, please"));
            chat.chat()->submit();
            QElapsedTimer t;
            t.start();
            while (chat.chat()->thinking() && t.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ok = grab(chat.window(), QStringLiteral("ask-ai-long"), out) && ok;
        // The model goes away under the conversation.
        model->setUnavailable(QStringLiteral("gone"));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ok = grab(chat.window(), QStringLiteral("ask-ai-model-gone"), out) && ok;
        model->setAvailable();
        QCoreApplication::processEvents();

        brainstorm.open();
        ok = grab(brainstorm.window(), QStringLiteral("brainstorm-empty"), out) && ok;
        brainstorm.session()->setText(QStringLiteral(
            "ok so the launch, we need the landing page done by thursday, and also maybe a short video? "
            "not sure who films it. the pricing table still says beta\n\nalso call the printer about the "
            "stickers, and ask sam whether the newsletter goes out before or after the launch"));
        ok = grab(brainstorm.window(), QStringLiteral("brainstorm-full"), out) && ok;
        model->holdReplies(true);
        model->queueAnswer(QStringLiteral("Launch plan."));
        brainstorm.session()->startPolish();
        ok = grab(brainstorm.window(), QStringLiteral("brainstorm-polishing"), out) && ok;
        model->releaseAll();
        QElapsedTimer t;
        t.start();
        while (brainstorm.session()->polishing() && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

        // Both windows in every theme.
        ThemeManager* theme = ThemeManager::shared();
        const AppTheme chosen = theme->theme();
        chat.openSeeded(QStringLiteral("what's a good name for a bakery?"), QStringLiteral("what's a good name for a bakery?"),
            QStringLiteral("A few ideas:\n\u2022 Rise & Shine\n\u2022 The Flour Pot\n\u2022 Crumb Street"), false);
        for (AppTheme th : AppThemes::allCases()) {
            theme->setTheme(th);
            ok = grab(chat.window(), QStringLiteral("ask-ai-") + AppThemes::rawValue(th), out) && ok;
            ok = grab(brainstorm.window(), QStringLiteral("brainstorm-") + AppThemes::rawValue(th), out) && ok;
        }
        // With the focus ring on a control (past Brainstorm's editor), at the
        // largest text size.
        const ReadingComfort comfort = theme->comfort();
        theme->setComfort(ReadingComfort{1.5, 0, 0, false});
        for (AppTheme th : {AppTheme::ebonDark, AppTheme::ebonLight}) {
            theme->setTheme(th);
            const std::tuple<QWindow*, const char*, int> windows[] = {
                {chat.window(), "ask-ai", 0}, {brainstorm.window(), "brainstorm", 1}};
            for (const auto& [window, name, skip] : windows) {
                auto* quick = qobject_cast<QQuickWindow*>(window);
                if (!quick)
                    continue;
                quick->requestActivate();
                QCoreApplication::processEvents();
                const QString picture = QStringLiteral("focus-%1-%2-x1.5").arg(QLatin1String(name), AppThemes::rawValue(th));
                if (!tabToControl(quick, {}, skip)) {
                    std::fprintf(stderr, "screens: Tab reached no control in %s\n", qPrintable(picture));
                    ok = false;
                }
                ok = grab(window, picture, out) && ok;
            }
        }
        theme->setComfort(comfort);
        theme->setTheme(chosen);
        QmlModule::forgetAssistantWindows();
    }
    LanguageModel::setSystemDefault(nullptr);
    return ok;
}

bool renderSheet(const QString& type, const QString& name, const QDir& out, const QVariantMap& properties)
{
    return renderWith(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/") + type + QStringLiteral(".qml")), name, out,
        properties);
}

// The first item below `item` that has the property `property`.
QQuickItem* itemWith(QQuickItem* item, const char* property)
{
    if (!item || item->property(property).isValid())
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = itemWith(child, property))
            return found;
    }
    return nullptr;
}

// Presses Tab in the window as a keyboard user does until a control has the
// focus (one inside the item named `scope`, when one is named), so the
// picture shows its focus ring; `skip` more presses go past the first ones.
bool tabToControl(QQuickWindow* window, const QString& scope, int skip)
{
    const auto inScope = [&](QQuickItem* item) {
        if (scope.isEmpty())
            return true;
        for (; item; item = item->parentItem()) {
            if (item->objectName() == scope)
                return true;
        }
        return false;
    };
    for (int i = 0; i < 60; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
        QCoreApplication::processEvents();
        QQuickItem* focused = window->activeFocusItem();
        if (focused && focused != window->contentItem() && inScope(focused) && skip-- <= 0)
            return true;
    }
    return false;
}

// Loads one window, tabs to a control and saves the picture.
bool renderFocused(const QUrl& url, const QString& name, const QDir& out, const QVariantMap& properties,
    const QString& scope = {}, int skip = 0)
{
    QQmlApplicationEngine engine;
    const std::unique_ptr<QObject> object = makeWindow(engine, url, properties);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        return false;
    window->show();
    window->requestActivate();
    QElapsedTimer waited;
    waited.start();
    while ((!window->isExposed() || !window->isActive()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    bool ok = tabToControl(window, scope, skip);
    if (!ok)
        std::fprintf(stderr, "screens: Tab reached no control in %s\n", qPrintable(name));
    return grab(static_cast<QWindow*>(window), name, out) && ok;
}

// The main window on one screen, tall enough to show the whole screen.
bool renderTall(Tab tab, const QString& name, const QDir& out, const std::function<void(QQuickWindow*)>& prepare = {},
    int width = 0, int height = 1500)
{
    QVariantMap properties {{QStringLiteral("tab"), int(tab)}, {QStringLiteral("height"), height}, {QStringLiteral("showOnboard"), false}};
    if (width > 0)
        properties.insert(QStringLiteral("width"), width);
    return renderWith(QmlModule::mainWindow(), name, out, properties, prepare);
}

// The first item below `item` named `name` (by objectName), or with the
// property `name` when none is.
QQuickItem* itemNamed(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// Each screen of the sidebar's first two groups, and the sidebar, at the
// largest text (also with the widest spacing) with the keyboard on one
// control: its focus ring shows.
bool renderListKeyboardFocus(const QDir& out)
{
    ThemeManager* theme = ThemeManager::shared();
    const ReadingComfort comfortBefore = theme->comfort();
    const struct {
        Tab tab;
        const char* name;
        const char* control; // objectName, or a property only that control has
    } places[] = {
        {Tab::home, "keyboard-sidebar", "selected"},
        {Tab::home, "keyboard-home", "recordButton"},
        {Tab::history, "keyboard-history", "entryId"},
        {Tab::stats, "keyboard-stats", "typingStepper"},
        {Tab::dictionary, "keyboard-dictionary", "micButton"},
        {Tab::snippets, "keyboard-snippets", "snippetRow"},
        {Tab::training, "keyboard-training", "startInterview"},
    };
    bool ok = true;
    for (const auto& [comfort, suffix] : {std::pair {ReadingComfort{1.5, 0, 0, false}, QString()},
             std::pair {ReadingComfort{1.5, 1.5, 8, false}, QStringLiteral("-widest")}}) {
    theme->setComfort(comfort);
    for (const auto& place : places) {
        const QString control = QString::fromUtf8(place.control);
        ok = renderWith(QmlModule::mainWindow(), QString::fromUtf8(place.name) + suffix, out,
                 {{QStringLiteral("tab"), int(place.tab)}, {QStringLiteral("showOnboard"), false}},
                 [&](QQuickWindow* window) {
                     // Rows of the lists are made over the first frames.
                     QElapsedTimer waited;
                     waited.start();
                     QQuickItem* item = nullptr;
                     while (!(item = itemNamed(window->contentItem(), control)) && !(item = itemWith(window->contentItem(), place.control))
                            && waited.elapsed() < 3000)
                         QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                     if (item)
                         item->forceActiveFocus(Qt::TabFocusReason);
                     else
                         std::fprintf(stderr, "screens: no %s to focus on %s\n", place.control, place.name);
                 })
            && ok;
    }
    }
    theme->setComfort(comfortBefore);
    return ok;
}

// The History, Dictionary and Snippets screens empty and full, and their
// sheets.
bool renderListScreens(DictationModel& model, const QDir& out)
{
    const double day = 24 * 3600 * 1000.0;
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    bool ok = true;
    const QList<HistoryEntry> history = History::load();
    History::save({});
    Vocabulary::save({});
    Snippets::save({});
    model.reloadHistory();
    ok = renderTall(Tab::history, QStringLiteral("history-empty"), out) && ok;
    ok = renderTall(Tab::dictionary, QStringLiteral("dictionary-empty"), out) && ok;
    ok = renderTall(Tab::snippets, QStringLiteral("snippets-empty"), out) && ok;

    QList<HistoryEntry> full {
        {QStringLiteral("fixture-today"), now - 3600000.0, QStringLiteral("ship it friday"),
         QStringLiteral("Ship it on Friday."), 4, 1500, 300, 1300, QStringLiteral("app")},
        {QStringLiteral("fixture-yesterday"), now - day, QString(), QStringLiteral("Book the room for the design review."),
         7, 2500, 450, 2100, QStringLiteral("app")},
    };
    full += history;
    for (int i = 0; i < 12; ++i)
        full.append({QStringLiteral("fixture-old-%1").arg(i), now - (2 + i / 3) * day - i * 3600000.0, QString(),
                     QStringLiteral("Older dictation number %1, with enough words to run over one line of the card "
                                    "and show how the row wraps its text.").arg(i),
                     20, 5000, 900, 4000, QStringLiteral("app")});
    History::save(full);
    model.reloadHistory();
    Vocabulary::save({
        {QStringLiteral("Kubernetes"), {QStringLiteral("cooper netties"), QStringLiteral("kubernetis")},
         QStringLiteral("manual"), now - 3 * day, 12},
        {QStringLiteral("Anika Brandt"), {QStringLiteral("annika brant")}, QStringLiteral("auto"), now - 5 * 3600000.0, 2},
        {QStringLiteral("PostgreSQL"), {}, QStringLiteral("manual"), 0, 0},
        {QStringLiteral("Terraform"), {QStringLiteral("terra form")}, QStringLiteral("auto"), now - 20 * day, 0},
    });
    TrainingLog::clear();
    for (int i = 0; i < 8; ++i)
        TrainingLog::writeCorrection(QStringLiteral("c%1").arg(i), now - i * 1.6 * day - 600000.0, QString(),
            QStringLiteral("cooper netties"), QStringLiteral("Kubernetes"), false);
    Snippets::save({
        {QStringLiteral("my calendar link"), QStringLiteral("https://cal.example.org/anna/30min")},
        {QStringLiteral("sign off"), QStringLiteral("Best,\nAnna Brandt\nProduct, Example Inc.")},
        {QStringLiteral("intro"), QStringLiteral("Hi, I'm Anna. I look after the platform team and wanted to say hello.")},
        {QStringLiteral("out of office"), QStringLiteral("I'm away until Monday and will reply then.")},
        {QStringLiteral("thanks"), QStringLiteral("Thanks a lot, that helps.")},
    });
    ok = renderTall(Tab::history, QStringLiteral("history-full"), out) && ok;
    // A row just copied shows its actions.
    ok = renderTall(Tab::history, QStringLiteral("history-row-actions"), out, [](QQuickWindow* window) {
        if (QQuickItem* row = itemWith(window->contentItem(), "copied"))
            row->setProperty("copied", true);
    }) && ok;
    ok = renderTall(Tab::dictionary, QStringLiteral("dictionary-full"), out) && ok;
    ok = renderTall(Tab::snippets, QStringLiteral("snippets-full"), out) && ok;
    // The light theme at the standard text size.
    ThemeManager* theme = ThemeManager::shared();
    const AppTheme themeBefore = theme->theme();
    const ReadingComfort comfortBefore = theme->comfort();
    theme->setTheme(AppTheme::ebonLight);
    theme->setComfort(ReadingComfort{1.0, 0, 0, false});
    ok = renderTall(Tab::dictionary, QStringLiteral("dictionary-full-light"), out) && ok;
    ok = renderTall(Tab::snippets, QStringLiteral("snippets-full-light"), out) && ok;
    theme->setTheme(themeBefore);
    theme->setComfort(comfortBefore);
    ok = renderSheet(QStringLiteral("EditTermSheet"), QStringLiteral("sheet-edit-term"), out,
             {{QStringLiteral("original"), QStringLiteral("Kubernetes")},
              {QStringLiteral("initialTerm"), QStringLiteral("Kubernetes")},
              {QStringLiteral("initialVariants"), QStringLiteral("cooper netties, kubernetis")}})
        && ok;
    ok = renderSheet(QStringLiteral("EditSnippetSheet"), QStringLiteral("sheet-edit-snippet"), out,
             {{QStringLiteral("original"), QStringLiteral("sign off")},
              {QStringLiteral("initialTrigger"), QStringLiteral("sign off")},
              {QStringLiteral("initialExpansion"), QStringLiteral("Best,\nAnna Brandt\nProduct, Example Inc.")}})
        && ok;
    ok = renderSheet(QStringLiteral("ClearHistorySheet"), QStringLiteral("sheet-clear-history"), out, {})
        && ok;
    ok = renderListKeyboardFocus(out) && ok;
    History::save(history);
    model.reloadHistory();
    return ok;
}

// The typing test sheet fresh, halfway through an attempt with a slip, and
// showing its result, in every theme and at the largest text size (also
// with the widest spacing).
bool renderTypingTest(const QDir& out)
{
    ThemeManager* theme = ThemeManager::shared();
    const AppTheme themeBefore = theme->theme();
    const ReadingComfort comfortBefore = theme->comfort();
    const QString sentence = TypingTestModel::passages().at(2);
    const std::function<void(TypingTestModel&, double&)> states[] = {
        [](TypingTestModel&, double&) {},
        [&](TypingTestModel& test, double& now) {
            test.setTyped(sentence.left(1));
            now += 9.5;
            test.setTyped(sentence.left(40) + QStringLiteral("w") + sentence.mid(41, 12));
        },
        [&](TypingTestModel& test, double& now) {
            test.setTyped(sentence.left(1));
            now += 31;
            test.setTyped(sentence);
        },
    };
    const QString names[] = {QStringLiteral("typing"), QStringLiteral("mid"), QStringLiteral("result")};
    bool ok = true;
    const auto renderStates = [&](const QString& suffix) {
        for (int i = 0; i < 3; ++i) {
            ok = renderWith(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/TypingTestSheet.qml")),
                     QStringLiteral("sheet-typing-test-%1-%2").arg(names[i], suffix), out, {},
                     [&](QQuickWindow* window) {
                         auto* test = window->property("test").value<TypingTestModel*>();
                         if (!test)
                             return;
                         auto now = std::make_shared<double>(100);
                         test->setClock([now] { return *now; });
                         test->setRandom([](int) { return 2; });
                         test->reset();
                         states[i](*test, *now);
                     })
                && ok;
        }
    };
    theme->setComfort(ReadingComfort{1.0, 0, 0, false});
    for (AppTheme t : AppThemes::allCases()) {
        theme->setTheme(t);
        renderStates(AppThemes::rawValue(t));
    }
    theme->setTheme(AppTheme::ebonDark);
    theme->setComfort(ReadingComfort{1.5, 0, 0, false});
    renderStates(QStringLiteral("x1.5"));
    // The widest letter and line spacing too: the buttons stay in the sheet.
    theme->setComfort(ReadingComfort{1.5, 1.5, 8, false});
    renderStates(QStringLiteral("x1.5-widest"));
    theme->setTheme(themeBefore);
    theme->setComfort(comfortBefore);
    return ok;
}

// The Training screen in each of its phases: the opening card, a question
// of the interview with earlier answers and collected terms, the review, the
// practice while recording and after a learned reading, and the summary with
// and without learned corrections.
bool renderTrainingScreens(DictationModel& model, FakeSession& session, const QDir& out)
{
    Vocabulary::save({});
    Vocabulary::add(QStringLiteral("PostgreSQL"), {}, QStringLiteral("manual"));
    Vocabulary::add(QStringLiteral("ConnectWise"), {}, QStringLiteral("manual"));
    const QStringList lines {
        QStringLiteral("Make sure PostgreSQL is set up correctly."),
        QStringLiteral("The ConnectWise configuration looks good to me."),
        QStringLiteral("Let's circle back on Thursday at three thirty in the afternoon."),
    };
    using Step = std::function<void(TrainingScreenModel&)>;
    // Without the pause, each check moves straight on to the next line.
    const auto read = [&session](TrainingScreenModel& m, const QString& heard) {
        session.engine->text = heard;
        m.record();
        m.record();
        QCoreApplication::processEvents();
    };
    const auto practise = [lines](TrainingScreenModel& m) {
        m.setGenerate([lines](int count) -> QCoro::Task<QStringList> {
            co_return Training::padded(lines, count);
        });
        m.beginGenerated();
        QCoreApplication::processEvents();
    };
    const auto interview = [](TrainingScreenModel& m) {
        m.setExtract([](QString) -> QCoro::Task<std::optional<QStringList>> { co_return std::nullopt; });
        m.startInterview();
        m.setAnswer(QStringLiteral("IT services for dental practices"));
        m.advanceInterview();
        m.setAnswer(QStringLiteral("ConnectWise, N-central, QuickBooks, Microsoft 365"));
        m.advanceInterview();
        QCoreApplication::processEvents();
    };
    const QList<std::pair<QString, Step>> phases {
        {QStringLiteral("intro"), [](TrainingScreenModel&) {}},
        {QStringLiteral("interview"), [interview](TrainingScreenModel& m) {
             interview(m);
             m.setAnswer(QStringLiteral("Dr. Okafor, Brightsmile Dental"));
         }},
        {QStringLiteral("review"), [interview](TrainingScreenModel& m) {
             interview(m);
             m.setAnswer(QStringLiteral("Brightsmile Dental"));
             m.advanceInterview();
             m.advanceInterview();
             QCoreApplication::processEvents();
             m.setNewTerm(QStringLiteral("Datto"));
         }},
        {QStringLiteral("practice-recording"), [practise](TrainingScreenModel& m) {
             practise(m);
             m.record();
         }},
        {QStringLiteral("practice-learned"), [practise, &session](TrainingScreenModel& m) {
             practise(m);
             // The feedback stays up: this pause does not end.
             m.setPause([](std::chrono::milliseconds) -> QCoro::Task<> {
                 auto pause = QCoro::sleepFor(std::chrono::hours(1)); // named: GCC 12 and co_await temporaries
                 co_await pause;
             });
             session.engine->text = QStringLiteral("Make sure post grass QL is set up correctly.");
             m.record();
             m.record();
             QCoreApplication::processEvents();
         }},
        {QStringLiteral("summary"), [practise, read](TrainingScreenModel& m) {
             m.setPause([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
             practise(m);
             read(m, QStringLiteral("Make sure post grass QL is set up correctly."));
             read(m, QStringLiteral("The connect wise configuration looks good to me."));
             while (m.phase() == TrainingScreenModel::Phase::session)
                 m.skip();
         }},
        {QStringLiteral("summary-empty"), [](TrainingScreenModel& m) {
             m.startInterview();
             m.advanceInterview();
             m.advanceInterview();
             m.advanceInterview();
             m.advanceInterview();
             m.saveWithoutPractice();
         }},
    };
    ThemeManager* theme = ThemeManager::shared();
    const AppTheme themeBefore = theme->theme();
    const ReadingComfort comfortBefore = theme->comfort();
    bool ok = true;
    for (const auto& [look, scale] : {std::pair {AppTheme::ebonDark, 1.0}, std::pair {AppTheme::ebonLight, 1.5}}) {
        theme->setTheme(look);
        theme->setComfort(ReadingComfort {scale, 0, 0, false});
        for (const auto& [phase, step] : phases) {
            const QString name = QStringLiteral("training-%1-%2-x%3")
                                     .arg(phase, AppThemes::rawValue(look), QString::number(scale, 'f', 1));
            ok = renderWith(QmlModule::mainWindow(), name, out,
                     {{QStringLiteral("tab"), int(Tab::training)}, {QStringLiteral("height"), 900},
                      {QStringLiteral("showOnboard"), false}},
                     [drive = step](QQuickWindow* window) {
                         if (auto* m = window->findChild<TrainingScreenModel*>())
                             drive(*m);
                     })
                && ok;
            // A recording left running would keep the next phase from starting one.
            model.trainDiscard();
        }
    }
    theme->setTheme(themeBefore);
    theme->setComfort(comfortBefore);
    Vocabulary::save({});
    return ok;
}

// The first-run sheet: every step in the dark and light themes and at the
// largest text scale, and the permissions step before anything is granted
// and after Accessibility was skipped.
bool renderOnboarding(FakeSession& session, const QDir& out)
{
    static const char* const steps[] = {"welcome", "reading", "privacy", "permissions", "industry", "words", "done"};
    const QUrl sheet(QStringLiteral("qrc:/qt/qml/Vocelle/onboarding/OnboardingSheet.qml"));
    ThemeManager* theme = ThemeManager::shared();
    const AppTheme themeBefore = theme->theme();
    const ReadingComfort comfortBefore = theme->comfort();
    bool ok = true;
    const auto step = [&](int i, const QString& name, const std::function<void(QQuickWindow*)>& prepare = {}) {
        ok = renderWith(sheet, name, out, {}, [&](QQuickWindow* w) {
            // Walked to the step with Next, as a user gets there.
            const auto settle = [] {
                QElapsedTimer shown;
                shown.start();
                while (shown.elapsed() < 150)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            };
            w->show();
            settle();
            QObject* flow = w->property("model").value<QObject*>();
            for (int n = 0; n < i; ++n)
                QMetaObject::invokeMethod(flow, "next");
            if (prepare)
                prepare(w);
            settle();
        }) && ok;
    };
    for (AppTheme t : {AppTheme::ebonDark, AppTheme::ebonLight}) {
        theme->setTheme(t);
        for (double scale : {1.0, 1.5}) {
            if (t == AppTheme::ebonLight && scale > 1)
                continue;
            theme->setComfort(ReadingComfort{scale, 0, 0, false});
            for (int i = 0; i < 7; ++i)
                step(i, QStringLiteral("onboarding-%1-%2-%3-x%4")
                            .arg(i)
                            .arg(QLatin1String(steps[i]), AppThemes::rawValue(t), QString::number(scale, 'f', 1)));
        }
    }
    // Nothing granted yet; then Accessibility skipped; a field with a pack;
    // words typed.
    theme->setTheme(AppTheme::ebonDark);
    theme->setComfort(ReadingComfort{1.0, 0, 0, false});
    session.insertion->trusted = false;
    session.insertion->microphone = InsertionServices::MicAuthorization::denied;
    step(3, QStringLiteral("onboarding-3-permissions-missing"));
    step(3, QStringLiteral("onboarding-3-permissions-skipped"), [](QQuickWindow* w) {
        QMetaObject::invokeMethod(w->property("model").value<QObject*>(), "skipAccessibility");
    });
    session.insertion->trusted = true;
    session.insertion->microphone = InsertionServices::MicAuthorization::authorized;
    for (double scale : {1.0, 1.5}) {
        theme->setComfort(ReadingComfort{scale, 0, 0, false});
        step(4, QStringLiteral("onboarding-4-industry-pack-x%1").arg(QString::number(scale, 'f', 1)), [](QQuickWindow* w) {
            w->property("model").value<QObject*>()->setProperty("industry", QStringLiteral("msp"));
        });
    }
    theme->setComfort(ReadingComfort{1.0, 0.5, 4, false});
    step(5, QStringLiteral("onboarding-5-words-typed-roomy"), [](QQuickWindow* w) {
        w->property("model").value<QObject*>()->setProperty("words", QStringLiteral("Kestrel, Orbitline\nAnika Brandt"));
    });
    // The closing tips on Wayland desktops: before the desktop's key bindings
    // are added, and where its global shortcuts hold the keys; at the
    // largest text with the widest spacing.
    theme->setComfort(ReadingComfort{1.5, 1.5, 8, false});
    for (const auto& [route, name] : {std::pair {HotKeyCommand::KeyRoute::bindingsToAdd, "bindings-to-add"},
                                      std::pair {HotKeyCommand::KeyRoute::desktopShortcuts, "desktop-shortcuts"}}) {
        step(6, QStringLiteral("onboarding-6-done-wayland-%1-x1.5-widest").arg(QLatin1String(name)),
             [route = route](QQuickWindow* w) {
                 if (auto* flow = qobject_cast<OnboardingViewModel*>(w->property("model").value<QObject*>()))
                     flow->showKeysAs(route);
             });
    }
    theme->setTheme(themeBefore);
    theme->setComfort(comfortBefore);
    return ok;
}

// The first item under `root` (by the item tree) that `is` picks, or nullptr.
QQuickItem* itemWhere(QQuickItem* root, const std::function<bool(QQuickItem*)>& is)
{
    if (!root)
        return nullptr;
    if (is(root))
        return root;
    const QList<QQuickItem*> kids = root->childItems();
    for (QQuickItem* kid : kids) {
        if (QQuickItem* hit = itemWhere(kid, is))
            return hit;
    }
    return nullptr;
}

// Waits a moment for the window to settle.
void settle(int ms = 150)
{
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Shows the window as the one the keyboard goes to.
void activate(QQuickWindow* window)
{
    window->show();
    window->requestActivate();
    settle();
}

// Puts the keyboard on `item` as Tab would, so its ring shows.
void tabTo(QQuickWindow* window, QQuickItem* item)
{
    activate(window);
    if (item) {
        // A control that opened with the focus takes it again, from the keyboard.
        item->setFocus(false);
        item->forceActiveFocus(Qt::TabFocusReason);
    }
    else
        std::fprintf(stderr, "screens: nothing to focus in %s\n", qPrintable(window->title()));
    settle();
}

// The settings pages, the first-run steps and the settings' sheets at the
// largest text, each with the keyboard's ring on a control: the "?" of the
// microphone with its explanation open (near the window's foot, so it opens
// above), and what each step and sheet opens on.
bool renderSettingsKeyboardFocus(const QDir& out)
{
    ThemeManager* theme = ThemeManager::shared();
    const AppTheme themeBefore = theme->theme();
    const ReadingComfort comfortBefore = theme->comfort();
    theme->setTheme(AppTheme::ebonDark);
    theme->setComfort(ReadingComfort {1.5, 0, 0, false});
    bool ok = true;
    const auto page = [&](Tab tab, const QString& name, int height, const QStringList& path, bool open = false) {
        QVariantMap initial {{QStringLiteral("tab"), int(tab)}, {QStringLiteral("showOnboard"), false}};
        if (height > 0)
            initial.insert(QStringLiteral("height"), height);
        ok = renderWith(QmlModule::mainWindow(), QStringLiteral("focus-%1-x1.5").arg(name), out, initial,
                 [&](QQuickWindow* window) {
                     QQuickItem* item = window->contentItem();
                     for (const QString& step : path)
                         item = itemNamed(item, step);
                     tabTo(window, item);
                     if (item && open)
                         QMetaObject::invokeMethod(item, "clicked");
                     settle();
                 })
            && ok;
    };
    page(Tab::general, QStringLiteral("settings-general"), -1, {QStringLiteral("micPicker"), QStringLiteral("infoButton")}, true);
    // The models' list open from the keyboard: inside the window, long
    // names wrapped; and the cut choice shown whole over the box.
    ok = renderWith(QmlModule::mainWindow(), QStringLiteral("focus-settings-model-list-x1.5"), out,
             {{QStringLiteral("tab"), int(Tab::general)}, {QStringLiteral("showOnboard"), false}},
             [&](QQuickWindow* window) {
                 QQuickItem* box = itemNamed(itemNamed(window->contentItem(), QStringLiteral("modelPicker")),
                                             QStringLiteral("control"));
                 tabTo(window, box);
                 settle(800); // the tip over the cut choice
                 ok = grab(window, QStringLiteral("focus-settings-model-tip-x1.5"), out) && ok;
                 if (QObject* list = box ? box->property("popup").value<QObject*>() : nullptr)
                     QMetaObject::invokeMethod(list, "open");
                 settle();
             })
        && ok;
    page(Tab::cleanup, QStringLiteral("settings-cleanup"), 1500, {QStringLiteral("stylePicker")});
    page(Tab::cleanup, QStringLiteral("settings-cleanup-menu"), -1, {QStringLiteral("stylePicker")}, true);
    page(Tab::dictating, QStringLiteral("settings-dictating"), 1500, {QStringLiteral("quietSwitch"), QStringLiteral("control")});
    page(Tab::cleanup, QStringLiteral("settings-cleanup-slider"), 1500, {QStringLiteral("cutoffSlider")});
    page(Tab::appearance, QStringLiteral("settings-appearance"), 1500, {QStringLiteral("resetComfort")});
    page(Tab::privacy, QStringLiteral("settings-privacy"), 1500, {QStringLiteral("historySwitch"), QStringLiteral("control")});
    page(Tab::about, QStringLiteral("settings-about"), 1500, {QStringLiteral("runSetupAgain")});

    // Each step as it opens from the keyboard, the reading step with the
    // ring on a comfort toggle.
    static const char* const steps[] = {"welcome", "reading", "privacy", "permissions", "industry", "words", "done"};
    for (int i = 0; i < 7; ++i) {
        ok = renderWith(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/onboarding/OnboardingSheet.qml")),
                 QStringLiteral("focus-onboarding-%1-%2-x1.5").arg(i).arg(QLatin1String(steps[i])), out, {},
                 [i](QQuickWindow* window) {
                     activate(window);
                     window->setProperty("byKeyboard", true);
                     QObject* flow = window->property("model").value<QObject*>();
                     for (int n = 0; n < i; ++n)
                         QMetaObject::invokeMethod(flow, "next");
                     settle();
                     if (i == 1) {
                         tabTo(window, itemWhere(window->contentItem(), [](QQuickItem* item) {
                             return item->property("text").toString() == QLatin1String("Larger text")
                                 && item->property("checkable").toBool();
                         }));
                     }
                     settle();
                 })
            && ok;
    }

    // The sheets of the settings, as they open.
    ok = renderWith(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/LegalSheet.qml")),
             QStringLiteral("focus-sheet-legal-x1.5"), out,
             {{QStringLiteral("heading"), QStringLiteral("Terms of Use")}, {QStringLiteral("text"), Legal::terms()}},
             [](QQuickWindow* window) { tabTo(window, itemNamed(window->contentItem(), QStringLiteral("doneButton"))); })
        && ok;
    ok = renderWith(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/CleanupStylesSheet.qml")),
             QStringLiteral("focus-sheet-cleanup-styles-x1.5"), out, {},
             [](QQuickWindow* window) { tabTo(window, itemNamed(window->contentItem(), QStringLiteral("nameField"))); })
        && ok;
    ok = renderWith(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/TypingTestSheet.qml")),
             QStringLiteral("focus-sheet-typing-test-x1.5"), out, {},
             [](QQuickWindow* window) { tabTo(window, itemNamed(window->contentItem(), QStringLiteral("cancelButton"))); })
        && ok;
    theme->setTheme(themeBefore);
    theme->setComfort(comfortBefore);
    return ok;
}

// The five pills: what the session publishes for each.
QList<std::pair<QString, QVariantMap>> hudStates()
{
    const QVariantMap config {{QStringLiteral("hudLivePreview"), true}};
    const QVariantMap idle {{QStringLiteral("config"), config},
                            {QStringLiteral("status"), QStringLiteral("Style: Polished paragraph")},
                            {QStringLiteral("partial"), QString()},
                            {QStringLiteral("inputLevel"), 0.0},
                            {QStringLiteral("thinkingEstimateSec"), 3.0},
                            {QStringLiteral("isRecording"), false},
                            {QStringLiteral("busy"), false}};
    QVariantMap recording = idle;
    recording[QStringLiteral("isRecording")] = true;
    recording[QStringLiteral("inputLevel")] = 0.18;
    recording[QStringLiteral("partial")] = QStringLiteral("so the plan for next week is to send the draft to Anna by Friday");
    // The microphone found muted while recording.
    QVariantMap muted = recording;
    muted[QStringLiteral("inputLevel")] = 0.0;
    muted[QStringLiteral("inputMuted")] = true;
    QVariantMap thinking = idle;
    thinking[QStringLiteral("busy")] = true;
    QVariantMap fallback = idle;
    fallback[QStringLiteral("pasteFallbackText")] = QStringLiteral("Send the draft to Anna by Friday, and ask about the venue.");
    QVariantMap learn = idle;
    learn[QStringLiteral("learnPrompt")] = QVariantMap {{QStringLiteral("term"), QStringLiteral("gnocchi")},
                                                        {QStringLiteral("variant"), QStringLiteral("nokey")},
                                                        {QStringLiteral("confirmed"), false}};
    QVariantMap learned = learn;
    learned[QStringLiteral("learnPrompt")] = QVariantMap {{QStringLiteral("term"), QStringLiteral("gnocchi")},
                                                          {QStringLiteral("variant"), QStringLiteral("nokey")},
                                                          {QStringLiteral("confirmed"), true}};
    // A dictation refused while no model serves (none could be downloaded),
    // or while one downloads.
    QVariantMap noModel = idle;
    noModel[QStringLiteral("status")] = SpeechModelWords::refusal([] {
        SpeechModelWords::Facts f;
        f.failed = true;
        f.problem = ModelProblem::connection;
        f.configured = f.problemModel = QStringLiteral("parakeet-v2");
        return f;
    }());
    QVariantMap downloading = idle;
    downloading[QStringLiteral("status")] = SpeechModelWords::refusal([] {
        SpeechModelWords::Facts f;
        f.downloading = true;
        return f;
    }());
    return {{QStringLiteral("status"), idle}, {QStringLiteral("status-no-model"), noModel},
            {QStringLiteral("status-downloading"), downloading}, {QStringLiteral("recording"), recording},
            {QStringLiteral("recording-muted"), muted}, {QStringLiteral("thinking"), thinking}, {QStringLiteral("paste-fallback"), fallback},
            {QStringLiteral("learn"), learn}, {QStringLiteral("learned"), learned}};
}

// The statistics screen with no history, three days of it and sixty days
// (with a training log), in every theme; the full screen also at the largest
// text scale and with the panel under the hood open.
bool renderStatsScreen(const QDir& out)
{
    ThemeManager* theme = ThemeManager::shared();
    bool ok = true;
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    const double day = 24 * 3600 * 1000.0;
    for (const QString& state : {QStringLiteral("empty"), QStringLiteral("sparse"), QStringLiteral("full")}) {
        TrainingLog::clear();
        if (state == QLatin1String("empty")) {
            History::save({});
        } else if (state == QLatin1String("sparse")) {
            History::save({
                {QStringLiteral("sparse-3"), now - 0.05 * day, QStringLiteral("send the draft to anna by friday"),
                 QStringLiteral("Send the draft to Anna by Friday."), 6, 3200, 640, 2900, QStringLiteral("thunderbird")},
                {QStringLiteral("sparse-2"), now - 1.1 * day, QStringLiteral("remind me to book the train"),
                 QStringLiteral("Remind me to book the train."), 6, 2600, 510, 2300, QStringLiteral("firefox")},
                {QStringLiteral("sparse-1"), now - 3.2 * day, QStringLiteral("the meeting moved to ten thirty"),
                 QStringLiteral("The meeting moved to 10:30."), 5, 2400, 480, 0, QString()},
            });
        } else {
            writeLongFixture(now);
            const QString models[] = {QStringLiteral("parakeet-v2"), QStringLiteral("parakeet-v2"),
                QStringLiteral("whisper-small.en")};
            const QString modes[] = {QStringLiteral("polished-bullets"), QStringLiteral("raw"),
                QStringLiteral("polished-bullets"), QStringLiteral("custom:GONE")};
            for (int i = 0; i < 40; ++i)
                TrainingLog::write(QJsonObject {{QStringLiteral("at"), now - i * 3600000.0},
                    {QStringLiteral("final"), QStringLiteral("text")}, {QStringLiteral("model"), models[i % 3]},
                    {QStringLiteral("cleanupMode"), modes[i % 4]}, {QStringLiteral("transcribeMs"), 280 + i % 5 * 40},
                    {QStringLiteral("cleanupMs"), 700 + i % 7 * 90}, {QStringLiteral("guarded"), i % 13 == 0}});
            const std::pair<QString, QString> fixes[] = {
                {QStringLiteral("ask jon about it"), QStringLiteral("ask John about it")},
                {QStringLiteral("the cooper netties cluster"), QStringLiteral("the Kubernetes cluster")},
                {QStringLiteral("ask jon again"), QStringLiteral("ask John again")},
                {QStringLiteral("send it to ana"), QStringLiteral("send it to Anna")},
            };
            for (int i = 0; i < 4; ++i)
                TrainingLog::writeCorrection({}, now - i * 60000.0, {}, fixes[i].first, fixes[i].second, false);
        }
        FakeSession session;
        session.wallMs = now;
        DictationServices services = session.services();
        services.stats = std::make_shared<HistoryStats>();
        DictationModel model(std::move(services));
        QCoreApplication::processEvents();
        DictationModelSingleton::provide(&model);
        const int height = state == QLatin1String("full") ? 2500 : state == QLatin1String("sparse") ? 2300 : -1;
        for (AppTheme t : AppThemes::allCases()) {
            theme->setTheme(t);
            theme->setComfort(ReadingComfort{1.0, 0, 0, false});
            ok = render(QmlModule::mainWindow(), QStringLiteral("stats-%1-%2").arg(state, AppThemes::rawValue(t)), out,
                     int(Tab::stats), height, {{QStringLiteral("showOnboard"), false}})
                && ok;
        }
        if (state == QLatin1String("full")) {
            theme->setTheme(AppTheme::ebonLight);
            theme->setComfort(ReadingComfort{1.5, 0, 0, false});
            ok = render(QmlModule::mainWindow(), QStringLiteral("stats-full-x1.5"), out, int(Tab::stats), 3400,
                     {{QStringLiteral("showOnboard"), false}})
                && ok;
            theme->setComfort(ReadingComfort{1.0, 0, 0, false});
            for (AppTheme t : {AppTheme::ebonDark, AppTheme::ebonLight}) {
                theme->setTheme(t);
                ok = renderWith(QmlModule::mainWindow(), QStringLiteral("stats-internals-%1").arg(AppThemes::rawValue(t)),
                         out,
                         {{QStringLiteral("tab"), int(Tab::stats)}, {QStringLiteral("height"), 2900},
                          {QStringLiteral("showOnboard"), false}},
                         [](QQuickWindow* window) {
                             if (QQuickItem* stats = itemWith(window->contentItem(), "showInternals"))
                                 stats->setProperty("showInternals", true);
                         })
                    && ok;
            }
        }
        DictationModelSingleton::provide(nullptr);
    }
    TrainingLog::clear();
    return ok;
}

} // namespace

// The speech model's states as a first start meets them, on Home, the
// Home with the first-run setup put away before its end and the paste
// permission missing (run under an X server without a session bus, it shows
// what is off then), and the Privacy page, at the largest text with the
// widest spacing.
bool renderSetupAndPrivacy(const QDir& out)
{
    ThemeManager* theme = ThemeManager::shared();
    const ReadingComfort comfortBefore = theme->comfort();
    theme->setComfort(ReadingComfort{1.5, 1.5, 8, false});
    FakeSession fakes;
    fakes.insertion->trusted = false;
    DictationModel model(fakes.services());
    model.refreshPermissions();
    model.runSetupAgain();
    DictationModelSingleton::provide(&model);
    const QVariantMap plain {{QStringLiteral("showOnboard"), false}};
    bool ok = render(QmlModule::mainWindow(), QStringLiteral("home-setup-unfinished-x1.5-widest"), out, int(Tab::home),
                     1400, plain);
    ok = render(QmlModule::mainWindow(), QStringLiteral("settings-privacy-x1.5-widest"), out, int(Tab::privacy), 1700,
                plain)
        && ok;
    DictationModelSingleton::provide(nullptr);
    theme->setComfort(comfortBefore);
    return ok;
}

// General page and the first-run sheet's last step: the built-in model still
// downloading, Parakeet downloading behind a ready stand-by, Parakeet that
// could not be downloaded while the stand-by serves, and no model at all.
bool renderModelStates(const QDir& out)
{
    ThemeManager* theme = ThemeManager::shared();
    const AppTheme themeBefore = theme->theme();
    const ReadingComfort comfortBefore = theme->comfort();
    const QString chosen = Config::decode(Config::raw()).whisperModel;
    Config::set(QStringLiteral("whisperlineModel"), QStringLiteral("parakeet-v2"));
    bool ok = true;
    for (const QString& state : {QStringLiteral("downloading"), QStringLiteral("parakeet"), QStringLiteral("fallback"),
             QStringLiteral("failed")}) {
        FakeSession fakes;
        GatedEngines engines;
        DictationServices services = fakes.services();
        services.makeEngine = engines.factory();
        DictationModel model(std::move(services));
        model.speechModels().setRetryDelays(3'600'000, 3'600'000);
        QCoreApplication::processEvents();
        const auto named = [&engines](const char* name) { return engines.named(QLatin1String(name)); };
        if (state == QLatin1String("downloading")) {
            named("base.en")->progress(0.42);
        } else if (state == QLatin1String("parakeet")) {
            named("base.en")->finish(true);
            QCoreApplication::processEvents();
            named("parakeet-v2")->progress(0.17);
        } else if (state == QLatin1String("fallback")) {
            named("base.en")->finish(true);
            QCoreApplication::processEvents();
            named("parakeet-v2")->finish(false);
        } else {
            named("base.en")->finish(false);
            QCoreApplication::processEvents();
            named("parakeet-v2")->finish(false);
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        DictationModelSingleton::provide(&model);
        for (AppTheme t : AppThemes::allCases()) {
            theme->setTheme(t);
            for (double scale : {1.0, 1.5}) {
                theme->setComfort(ReadingComfort{scale, 0, 0, false});
                const QString suffix = QStringLiteral("%1-%2-x%3").arg(state, AppThemes::rawValue(t), QString::number(scale, 'f', 1));
                QVariantMap plain {{QStringLiteral("showOnboard"), false}};
                ok = render(QmlModule::mainWindow(), QStringLiteral("model-home-") + suffix, out, int(Tab::home), -1, plain) && ok;
                ok = render(QmlModule::mainWindow(), QStringLiteral("model-general-") + suffix, out, int(Tab::general), 1500, plain)
                    && ok;
                ok = renderWith(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/onboarding/OnboardingSheet.qml")),
                         QStringLiteral("model-onboarding-done-") + suffix, out, {}, [](QQuickWindow* w) {
                             w->show();
                             settle();
                             QObject* flow = w->property("model").value<QObject*>();
                             for (int n = 0; n < 6; ++n)
                                 QMetaObject::invokeMethod(flow, "next");
                             settle();
                         })
                    && ok;
            }
        }
        DictationModelSingleton::provide(nullptr);
        engines.endAll();
    }
    Config::set(QStringLiteral("whisperlineModel"), chosen);
    theme->setTheme(themeBefore);
    theme->setComfort(comfortBefore);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vocelle_screens OUTPUT_FOLDER\n");
        return 2;
    }
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vocelle-screens-home-XXXXXX"));
    if (!useOffscreenHome(home))
        return 1;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vocelle"));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;

    writeFixture();
    // One microphone, the system's default.
    FakeAudioDevices devices;
    devices.list = std::vector<AudioDeviceService::Device> {FakeAudioDevices::input(1, "Built-in Microphone", "builtin")};
    devices.defaultIn = 1;
    AudioPlatform::setDevices(&devices);
    FakeSession session;
    DictationModel model(session.services());
    DictationModelSingleton::provide(&model);

    BundledFonts::registerAll();
    ThemeManager* theme = ThemeManager::shared();
    bool ok = true;
    // The application's icon at the sizes menus and title bars ask for.
    for (int size : {16, 32, 64, 256}) {
        const QPixmap icon = QIcon(QStringLiteral(":/icons/vocelle.svg")).pixmap(size, size);
        ok = !icon.isNull() && icon.save(out.filePath(QStringLiteral("icon-%1.png").arg(size))) && ok;
    }
    // Every theme at the standard and the largest text scale, with and
    // without the desktop's increased contrast.
    for (AppTheme t : AppThemes::allCases()) {
        for (double scale : {1.0, 1.5}) {
            for (bool contrast : {false, true}) {
                theme->setTheme(t);
                theme->setComfort(ReadingComfort{scale, 0, 0, false});
                theme->setSystemIncreasedContrast(contrast);
                const QString name = QStringLiteral("main-%1-x%2%3")
                                         .arg(AppThemes::rawValue(t), QString::number(scale, 'f', 1),
                                              contrast ? QStringLiteral("-contrast") : QString());
                ok = render(QmlModule::mainWindow(), name, out) && ok;
            }
        }
    }
    // Every screen once, in the default theme at the largest scale.
    theme->setTheme(AppTheme::ebonDark);
    theme->setSystemIncreasedContrast(false);
    theme->setComfort(ReadingComfort{1.5, 0, 0, false});
    for (int tab = 0; tab <= int(Tab::about); ++tab)
        ok = render(QmlModule::mainWindow(), QStringLiteral("tab-%1").arg(tab, 2, 10, QLatin1Char('0')), out, tab) && ok;
    // Every screen, sheet and first-run step with the focus ring on a
    // control, at the largest text size.
    {
        const QString history = model.history().isEmpty() ? QString() : model.history().first().id;
        for (AppTheme t : {AppTheme::ebonDark, AppTheme::ebonLight}) {
            theme->setTheme(t);
            const QString suffix = QStringLiteral("-%1-x1.5").arg(AppThemes::rawValue(t));
            for (int tab = 0; tab <= int(Tab::about); ++tab)
                ok = renderFocused(QmlModule::mainWindow(), QStringLiteral("focus-tab-%1").arg(tab, 2, 10, QLatin1Char('0')) + suffix,
                         out, {{QStringLiteral("tab"), tab}, {QStringLiteral("showOnboard"), false}}, QStringLiteral("detail"))
                    && ok;
            const QString sheets = QStringLiteral("qrc:/qt/qml/Vocelle/sheets/");
            const std::pair<const char*, QVariantMap> sheetList[] = {
                {"EditSheet", {{QStringLiteral("entryId"), history}}},
                {"EditTermSheet", {{QStringLiteral("original"), QStringLiteral("Kubernetes")},
                                   {QStringLiteral("initialTerm"), QStringLiteral("Kubernetes")},
                                   {QStringLiteral("initialVariants"), QStringLiteral("cooper netties")}}},
                {"EditSnippetSheet", {{QStringLiteral("original"), QStringLiteral("sign off")},
                                      {QStringLiteral("initialTrigger"), QStringLiteral("sign off")},
                                      {QStringLiteral("initialExpansion"), QStringLiteral("Best,\nAnna")}}},
                {"ClearHistorySheet", {}},
                {"LegalSheet", {{QStringLiteral("heading"), QStringLiteral("Privacy Policy")}, {QStringLiteral("text"), Legal::privacy()}}},
                {"CleanupStylesSheet", {}},
                {"TypingTestSheet", {}},
                {"OpenFailedSheet", openFailedSheet()},
            };
            for (const auto& [sheet, properties] : sheetList)
                ok = renderFocused(QUrl(sheets + QLatin1String(sheet) + QStringLiteral(".qml")),
                         QStringLiteral("focus-sheet-%1").arg(QLatin1String(sheet)) + suffix, out, properties)
                    && ok;
            ok = renderFocused(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/onboarding/OnboardingSheet.qml")),
                     QStringLiteral("focus-onboarding") + suffix, out, {})
                && ok;
        }
    }
    // The whole Cleanup page, with its rules and example boxes showing.
    {
        Config::set(QStringLiteral("spokenPunctuation"), true);
        Config::set(QStringLiteral("lowercaseFirst"), true);
        model.update(QStringLiteral("cleanupMode"), QJsonValue(QStringLiteral("custom:GONE")));
        theme->setComfort(ReadingComfort{1.0, 0, 0, false});
        QQmlApplicationEngine engine;
        QmlModule::prepare(engine);
        engine.setInitialProperties({{QStringLiteral("tab"), int(Tab::cleanup)}, {QStringLiteral("height"), 1750}});
        engine.load(QmlModule::mainWindow());
        auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (window) {
            window->show();
            QElapsedTimer waited;
            waited.start();
            while (!window->isExposed() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            ok = window->grabWindow().save(out.filePath(QStringLiteral("page-cleanup-full.png"))) && ok;
        } else {
            ok = false;
        }
        model.update(QStringLiteral("cleanupMode"), QJsonValue(QStringLiteral("polished-bullets")));
        Config::set(QStringLiteral("spokenPunctuation"), false);
        Config::set(QStringLiteral("lowercaseFirst"), false);
    }
    // The style editor after a test run whose rewrite the guard rejected.
    {
        LanguageModel::setSystemDefault(std::make_shared<RejectedModel>());
        theme->setTheme(AppTheme::ebonDark);
        theme->setComfort(ReadingComfort{1.0, 0, 0, false});
        QQmlApplicationEngine engine;
        QmlModule::prepare(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/CleanupStylesSheet.qml")));
        auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        auto* sheet = window ? window->property("model").value<CleanupStylesSheetModel*>() : nullptr;
        if (sheet) {
            window->show();
            sheet->runTest();
            QElapsedTimer waited;
            waited.start();
            while ((!window->isExposed() || sheet->testing()) && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // The result box sits below the fold: scroll the editor down.
            if (auto* scroll = window->findChild<QQuickItem*>(QStringLiteral("editorScroll"))) {
                if (auto* flick = scroll->property("contentItem").value<QQuickItem*>()) {
                    flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toDouble() - flick->height()));
                    QCoreApplication::processEvents();
                }
            }
            ok = window->grabWindow().save(out.filePath(QStringLiteral("sheet-cleanup-styles-guarded.png"))) && ok;
        } else {
            ok = false;
        }
        LanguageModel::setSystemDefault(nullptr);
    }
    // The custom style editor.
    for (AppTheme t : {AppTheme::ebonDark, AppTheme::ebonLight}) {
        theme->setTheme(t);
        for (double scale : {1.0, 1.5}) {
            theme->setComfort(ReadingComfort{scale, 0, 0, false});
            ok = render(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/CleanupStylesSheet.qml")),
                        QStringLiteral("sheet-cleanup-styles-%1-x%2").arg(AppThemes::rawValue(t), QString::number(scale, 'f', 1)),
                        out) && ok;
        }
    }
    ok = renderAssistant(out) && ok;
    // The settings pages in every theme at the largest text scale.
    for (AppTheme t : AppThemes::allCases()) {
        theme->setTheme(t);
        for (Tab page : {Tab::general, Tab::dictating, Tab::appearance, Tab::privacy, Tab::about}) {
            const QString name = QStringLiteral("settings-%1-%2").arg(int(page), 2, 10, QLatin1Char('0')).arg(AppThemes::rawValue(t));
            ok = render(QmlModule::mainWindow(), name, out, int(page), 1500) && ok;
        }
    }
    // What is said when nothing could open an address, and About once a
    // newer Vocelle is installed and after "Check now" could not check, in
    // every theme.
    {
        QTemporaryDir installed;
        const QString program = installed.filePath(QStringLiteral("vocelle"));
        const auto writeProgram = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n") > 0
                && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        };
        writeProgram(program);
        InstalledUpdate watch(program, InstalledUpdate::identityOf(program).value_or(InstalledUpdate::Identity {}),
                              program);
        // Replaced as the package manager does it: a new file renamed over.
        writeProgram(program + QStringLiteral(".new"));
        QFile::remove(program);
        QFile::rename(program + QStringLiteral(".new"), program);
        watch.check();
        for (AppTheme t : AppThemes::allCases()) {
            theme->setTheme(t);
            ok = render(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/OpenFailedSheet.qml")),
                        QStringLiteral("sheet-open-failed-%1").arg(AppThemes::rawValue(t)), out, -1, 0, openFailedSheet())
                && ok;
            InstalledUpdate::setRunning(&watch);
            ok = render(QmlModule::mainWindow(), QStringLiteral("settings-about-restart-%1").arg(AppThemes::rawValue(t)),
                        out, int(Tab::about), 900)
                && ok;
            InstalledUpdate::setRunning(nullptr);
        }
        theme->setTheme(AppTheme::ebonDark);
        // Restart asked for while a dictation is under way: it waits.
        InstalledUpdate::setRunning(&watch);
        AppDelegate::setRestartGate([](const std::function<void()>&) { return true; });
        AppDelegate::restart();
        ok = render(QmlModule::mainWindow(), QStringLiteral("settings-about-restart-waiting"), out, int(Tab::about), 900)
            && ok;
        InstalledUpdate::setRunning(nullptr);
        session.shell->feedProblem = ReleaseFeedAnswer::Problem::offline;
        model.checkForUpdatesNow();
        QCoreApplication::processEvents();
        ok = render(QmlModule::mainWindow(), QStringLiteral("settings-about-check-offline"), out, int(Tab::about), 900)
            && ok;
        session.shell->feedProblem = ReleaseFeedAnswer::Problem::none;
        model.checkForUpdatesNow();
        QCoreApplication::processEvents();
        ok = render(QmlModule::mainWindow(), QStringLiteral("settings-about-check-current"), out, int(Tab::about), 900)
            && ok;
    }
    // Every screen and settings page in a window 640 wide, as a tiling
    // window manager gives it half of a small screen: at the standard text
    // size in both looks, and at the largest.
    for (const auto& [look, scale] : {std::pair {AppTheme::ebonDark, 1.0}, std::pair {AppTheme::ebonLight, 1.0},
             std::pair {AppTheme::ebonDark, 1.5}}) {
        theme->setTheme(look);
        theme->setComfort(ReadingComfort{scale, 0, 0, false});
        for (int tab = 0; tab <= int(Tab::about); ++tab) {
            const QString name = QStringLiteral("narrow-%1-%2-x%3")
                                     .arg(tab, 2, 10, QLatin1Char('0'))
                                     .arg(AppThemes::rawValue(look), QString::number(scale, 'f', 1));
            ok = render(QmlModule::mainWindow(), name, out, tab, 2200, {{QStringLiteral("width"), 640}}) && ok;
        }
    }
    // The same at the largest text with the widest letter and line spacing;
    // Home, whose sentences carry the shortcut, in every theme so.
    theme->setComfort(ReadingComfort{1.5, 1.5, 8, false});
    for (AppTheme look : AppThemes::allCases()) {
        theme->setTheme(look);
        for (int tab = 0; tab <= int(Tab::about); ++tab) {
            if (look != AppTheme::ebonDark && tab != int(Tab::home))
                continue;
            const QString name = QStringLiteral("narrow-%1-%2-x1.5-widest")
                                     .arg(tab, 2, 10, QLatin1Char('0'))
                                     .arg(AppThemes::rawValue(look));
            ok = render(QmlModule::mainWindow(), name, out, tab, 2200, {{QStringLiteral("width"), 640}}) && ok;
        }
    }
    theme->setComfort(ReadingComfort{1.5, 0, 0, false});
    // General as sway and GNOME before 48 show it: every shortcut's lines.
    theme->setTheme(AppTheme::ebonLight);
    for (const auto& [desktop, globals] : {std::pair {QStringLiteral("sway"), QStringList {"zwlr_layer_shell_v1"}},
                                           std::pair {QStringLiteral("GNOME"), QStringList {"gtk_shell1"}}}) {
        const HotKeyCommand::Setup setup = HotKeyCommand::setupFor(
            DesktopSession::describe(DesktopSession::Kind::Wayland, globals, desktop),
            HotKeyCommand::bindings(Config {}), QStringLiteral("/usr/bin/vocelle"));
        // Also in a window 640 wide, where the lines wrap.
        for (int width : {0, 640}) {
            ok = renderTall(Tab::general,
                     QStringLiteral("settings-general-") + desktop.toLower() + (width ? QStringLiteral("-narrow") : QString()),
                     out,
                     [&setup](QQuickWindow* window) {
                         QQuickItem* note = itemNamed(window->contentItem(), QStringLiteral("shortcutSetup"));
                         if (note) {
                             note->setProperty("note", setup.note);
                             note->setProperty("lines", setup.lines);
                         }
                         settle();
                     },
                     width)
                && ok;
        }
    }
    // Sway's lines in the narrow window at the widest spacing too: they wrap
    // between words, never inside the program's path.
    theme->setComfort(ReadingComfort{1.5, 1.5, 8, false});
    {
        const HotKeyCommand::Setup setup = HotKeyCommand::setupFor(
            DesktopSession::describe(DesktopSession::Kind::Wayland, {QStringLiteral("zwlr_layer_shell_v1")},
                                     QStringLiteral("sway")),
            HotKeyCommand::bindings(Config {}), QStringLiteral("/usr/bin/vocelle"));
        ok = renderTall(Tab::general, QStringLiteral("settings-general-sway-narrow-widest"), out,
                 [&setup](QQuickWindow* window) {
                     QQuickItem* note = itemNamed(window->contentItem(), QStringLiteral("shortcutSetup"));
                     if (note) {
                         note->setProperty("note", setup.note);
                         note->setProperty("lines", setup.lines);
                     }
                     settle();
                 },
                 640, 3000)
            && ok;
    }
    theme->setComfort(ReadingComfort{1.5, 0, 0, false});
    theme->setTheme(AppTheme::ebonDark);
    ok = render(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/LegalSheet.qml")), QStringLiteral("sheet-legal"), out, -1,
             0, {{QStringLiteral("heading"), QStringLiteral("Privacy Policy")}, {QStringLiteral("text"), Legal::privacy()}})
        && ok;
    ok = renderListScreens(model, out) && ok;
    ok = renderTypingTest(out) && ok;
    ok = renderTrainingScreens(model, session, out) && ok;
    ok = renderOnboarding(session, out) && ok;
    ok = renderSettingsKeyboardFocus(out) && ok;
    // The status pill: each pill in every theme, and at the largest scale.
    for (AppTheme t : AppThemes::allCases()) {
        for (double scale : {1.0, 1.5}) {
            theme->setTheme(t);
            theme->setComfort(ReadingComfort{scale, 0, 0, false});
            for (const auto& [pill, state] : hudStates()) {
                const QString name = QStringLiteral("hud-%1-%2-x%3")
                                         .arg(pill, AppThemes::rawValue(t), QString::number(scale, 'f', 1));
                ok = renderHud(state, name, out) && ok;
            }
        }
    }
    DictationModelSingleton::provide(nullptr);

    // Home, empty, with sixty days of history and while recording, in every
    // theme; and with everything that can stand in the way of dictating.
    for (const QString& state : {QStringLiteral("empty"), QStringLiteral("full"), QStringLiteral("recording"),
             QStringLiteral("warnings")}) {
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        if (state == QLatin1String("empty"))
            History::save({});
        else
            writeLongFixture(now);
        FakeSession homeSession;
        homeSession.wallMs = now;
        if (state == QLatin1String("warnings")) {
            Config::set(QStringLiteral("onboarded"), true);
            Config::set(QStringLiteral("lastLaunchAt"), now - 3600000);
            homeSession.insertion->trusted = false;
            homeSession.desktop->sessionBusUp = false;
            homeSession.shell->crash = QDir::temp().filePath(QStringLiteral("vocelle.crash"));
            const Config defaults;
            homeSession.hotKeys->taken.insert({quint32(defaults.hotKeyCode), quint32(defaults.hotKeyModifiers)});
            homeSession.hotKeys->taken.insert(
                {quint32(defaults.translateHotKeyCode), quint32(defaults.translateHotKeyModifiers)});
            // No microphone, and a history that cannot be read.
            devices.list = std::vector<AudioDeviceService::Device> {};
            devices.defaultIn = 9;
            QFile::remove(History::path());
            QDir().mkdir(History::path());
            // A dictation the training log has not taken yet.
            homeSession.vocabulary->onDisk = true;
            QFile::rename(TrainingLog::logPath(), TrainingLog::logPath() + QStringLiteral(".kept"));
            QDir().mkdir(TrainingLog::logPath());
            writeDataFile(QStringLiteral("pending_dictations.jsonl"),
                          R"({"id":"waiting","record":{"id":"waiting","final":"Call the printer people."}})" "\n");
        }
        homeSession.engine->text = QStringLiteral("Remind me to call the printer people about the toner order on Monday.");
        DictationServices services = homeSession.services();
        services.stats = std::make_shared<HistoryStats>();
        DictationModel homeModel(std::move(services));
        QCoreApplication::processEvents();
        if (state == QLatin1String("full")) {
            homeModel.beginRecording();
            QCoreApplication::processEvents();
            homeSession.clock += 4.2; // seconds of speech
            homeModel.endAndProcess();
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        } else if (state == QLatin1String("recording")) {
            homeModel.beginRecording();
            QCoreApplication::processEvents();
        }
        DictationModelSingleton::provide(&homeModel);
        for (AppTheme t : AppThemes::allCases()) {
            if (state == QLatin1String("warnings") && t != AppTheme::ebonDark && t != AppTheme::ebonLight)
                continue;
            theme->setTheme(t);
            theme->setComfort(ReadingComfort{1.0, 0, 0, false});
            ok = render(QmlModule::mainWindow(), QStringLiteral("home-%1-%2").arg(state, AppThemes::rawValue(t)), out, 0,
                     state == QLatin1String("full") ? 1240 : -1)
                && ok;
        }
        theme->setComfort(ReadingComfort{1.5, 0, 0, false});
        theme->setTheme(AppTheme::ebonLight);
        ok = render(QmlModule::mainWindow(), QStringLiteral("home-%1-x1.5").arg(state), out, 0, 1500) && ok;
        if (state == QLatin1String("warnings")) {
            ok = render(QmlModule::mainWindow(), QStringLiteral("settings-general-warnings"), out, int(Tab::general), 1500)
                && ok;
            QDir().rmdir(History::path());
            QDir().rmdir(TrainingLog::logPath());
            QFile::rename(TrainingLog::logPath() + QStringLiteral(".kept"), TrainingLog::logPath());
            devices.list = std::vector<AudioDeviceService::Device> {FakeAudioDevices::input(1, "Built-in Microphone", "builtin")};
            devices.defaultIn = 1;
        }
        // The "Edit & teach" sheet over the newest dictation.
        if (state == QLatin1String("full")) {
            const QUrl sheet(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/EditSheet.qml"));
            const QVariantMap entry {{QStringLiteral("entryId"), homeModel.history().first().id}};
            for (AppTheme t : {AppTheme::ebonLight, AppTheme::ebonDark}) {
                theme->setTheme(t);
                for (double scale : {1.0, 1.5}) {
                    theme->setComfort(ReadingComfort{scale, 0, 0, false});
                    ok = render(sheet, QStringLiteral("edit-sheet-%1-x%2").arg(AppThemes::rawValue(t), QString::number(scale, 'f', 1)),
                             out, -1, -1, entry)
                        && ok;
                }
            }
        }
        if (homeModel.isRecording())
            homeModel.cancel();
        DictationModelSingleton::provide(nullptr);
    }
    ok = renderStatsScreen(out) && ok;
    ok = renderModelStates(out) && ok;
    ok = renderSetupAndPrivacy(out) && ok;
    AudioPlatform::setDevices(nullptr);
    return ok ? 0 : 1;
}
