// Renders every window of the application with fixture data into PNG files:
//   vocelle_screens OUTPUT_FOLDER
// Offscreen, with a temporary HOME holding the fixture data and a session
// object over fakes. Exits non-zero when a window does not load or render.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "fakes/OffscreenHome.h"
#include "storage/History.h"
#include "text/Snippets.h"
#include "vocabulary/TrainingLog.h"
#include "vocabulary/Vocabulary.h"
#include "ui/BundledFonts.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"
#include "ui/ThemeManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>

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
}

bool grab(QQuickWindow* window, const QString& name, const QDir& out);

// Loads one window of the module with its properties and saves it.
bool renderWith(const QUrl& url, const QString& name, const QDir& out, const QVariantMap& properties,
    const std::function<void(QQuickWindow*)>& prepare = {})
{
    QQmlApplicationEngine engine;
    QmlModule::prepare(engine);
    QQmlComponent component(&engine, url);
    QObject* object = component.createWithInitialProperties(properties);
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        std::fprintf(stderr, "screens: %s did not load: %s\n", qPrintable(url.toString()), qPrintable(component.errorString()));
        delete object;
        return false;
    }
    if (prepare) {
        QCoreApplication::processEvents();
        prepare(window);
    }
    const bool ok = grab(window, name, out);
    delete object;
    return ok;
}

// Loads one window and saves what it shows as OUTPUT_FOLDER/<name>.png;
// `tab` >= 0 shows that screen of the main window.
bool render(const QUrl& url, const QString& name, const QDir& out, int tab = -1)
{
    QQmlApplicationEngine engine;
    QmlModule::prepare(engine);
    if (tab >= 0)
        engine.setInitialProperties({{QStringLiteral("tab"), tab}});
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
    const QImage image = window->grabWindow();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "screens: %s could not be written\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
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

// The main window on one screen, tall enough to show the whole screen.
bool renderTall(Tab tab, const QString& name, const QDir& out, const std::function<void(QQuickWindow*)>& prepare = {})
{
    return renderWith(QmlModule::mainWindow(), name, out,
        {{QStringLiteral("tab"), int(tab)}, {QStringLiteral("height"), 1500}, {QStringLiteral("showOnboard"), false}},
        prepare);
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
    History::save(history);
    model.reloadHistory();
    return ok;
}

} // namespace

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
    FakeSession session;
    DictationModel model(session.services());
    DictationModelSingleton::provide(&model);

    BundledFonts::registerAll();
    ThemeManager* theme = ThemeManager::shared();
    bool ok = true;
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
    ok = renderListScreens(model, out) && ok;
    DictationModelSingleton::provide(nullptr);
    return ok ? 0 : 1;
}
