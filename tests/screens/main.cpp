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
#include "ui/QmlModule.h"
#include "ui/ThemeManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickView>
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
    return {{QStringLiteral("status"), idle}, {QStringLiteral("recording"), recording},
            {QStringLiteral("thinking"), thinking}, {QStringLiteral("paste-fallback"), fallback},
            {QStringLiteral("learn"), learn}, {QStringLiteral("learned"), learned}};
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
    return ok ? 0 : 1;
}
