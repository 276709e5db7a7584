// Renders every window of the application with fixture data into PNG files:
//   vocelle_screens OUTPUT_FOLDER
// Offscreen, with a temporary HOME holding the fixture data and a session
// object over fakes. Exits non-zero when a window does not load or render.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "fakes/OffscreenHome.h"
#include "storage/History.h"
#include "ui/BundledFonts.h"
#include "ui/DictationModelSingleton.h"
#include "ui/Legal.h"
#include "ui/QmlModule.h"
#include "ui/ThemeManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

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

// Loads one window and saves what it shows as OUTPUT_FOLDER/<name>.png;
// `tab` >= 0 shows that screen of the main window.
bool render(const QUrl& url, const QString& name, const QDir& out, int tab = -1, int height = 0,
            const QVariantMap& extra = {})
{
    QQmlApplicationEngine engine;
    QmlModule::prepare(engine);
    QVariantMap initial = extra;
    if (tab >= 0)
        initial.insert(QStringLiteral("tab"), tab);
    if (height > 0)
        initial.insert(QStringLiteral("height"), height); // a whole long page at once
    engine.setInitialProperties(initial);
    engine.load(url);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "screens: %s did not load\n", qPrintable(url.toString()));
        return false;
    }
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
    // The settings pages in every theme at the largest text scale.
    for (AppTheme t : AppThemes::allCases()) {
        theme->setTheme(t);
        for (Tab page : {Tab::general, Tab::dictating, Tab::appearance, Tab::privacy, Tab::about}) {
            const QString name = QStringLiteral("settings-%1-%2").arg(int(page), 2, 10, QLatin1Char('0')).arg(AppThemes::rawValue(t));
            ok = render(QmlModule::mainWindow(), name, out, int(page), 1500) && ok;
        }
    }
    theme->setTheme(AppTheme::ebonDark);
    ok = render(QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/sheets/LegalSheet.qml")), QStringLiteral("sheet-legal"), out, -1,
             0, {{QStringLiteral("heading"), QStringLiteral("Privacy Policy")}, {QStringLiteral("text"), Legal::privacy()}})
        && ok;
    DictationModelSingleton::provide(nullptr);
    return ok ? 0 : 1;
}
