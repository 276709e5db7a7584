// Renders every window of the application with fixture data into PNG files:
//   vocelle_screens OUTPUT_FOLDER
// Offscreen, with a temporary HOME holding the fixture data and a session
// object over fakes. Exits non-zero when a window does not load or render.
#include "app/DictationModel.h"
#include "app/HistoryStats.h"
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
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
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
            homeSession.shell->crash = QDir::temp().filePath(QStringLiteral("vocelle.crash"));
            const Config defaults;
            homeSession.hotKeys->taken.insert({quint32(defaults.hotKeyCode), quint32(defaults.hotKeyModifiers)});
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
    return ok ? 0 : 1;
}
