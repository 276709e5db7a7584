// A first start as a new user meets it, with no network at all: a fresh
// home folder that holds only a Whisper file under the built-in model's name,
// and the default settings (Parakeet). The real program must say "Ready" from
// that file within seconds and stay so once Parakeet's download has failed,
// saying why Parakeet is missing.
// Read over the accessibility bus, as a screen reader would.
#include "fakes/AtspiTree.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The names of the application's shown elements (the status line, the pill).
QStringList shownNames(qint64 pid)
{
    QStringList names;
    AtspiAccessible* app = AtspiTree::appOf(pid);
    if (!app)
        return names;
    atspi_accessible_clear_cache(app);
    AtspiTree::walk(app, [&](AtspiAccessible* acc) {
        AtspiStateSet* states = atspi_accessible_get_state_set(acc);
        const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        if (states)
            g_object_unref(states);
        if (showing)
            names.append(AtspiTree::nameOf(acc));
        return showing;
    });
    g_object_unref(app);
    return names;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(FirstStartDesktop, ReadyOfflineFromTheModelOnDisk)
{
    REQUIRE_DESKTOP();
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    // Its own network namespace: no network at all, while the desktop's
    // sockets (X, D-Bus, audio) stay reachable as files.
    const QStringList offline {QStringLiteral("--map-current-user"), QStringLiteral("--net"), QStringLiteral("--")};
    if (QProcess::execute(QStringLiteral("unshare"), offline + QStringList {QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no network namespace can be made here";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir data(home.filePath(QStringLiteral(".vocelle")));
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("models"))));
    QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VOCELLE_TEST_MODELS_DIR "/whisper-tiny.bin"),
                            data.filePath(QStringLiteral("models/ggml-base.en.bin"))));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("VOCELLE_REDUCE_MOTION"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vocelle.status.debug=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    app.start(QStringLiteral("unshare"), offline + QStringList {QStringLiteral(VOCELLE_APP_PATH)});
    ASSERT_TRUE(app.waitForStarted(5000));
    const qint64 pid = app.processId();
    const auto says = [&](const QString& status, const QString& pill) {
        const QStringList names = shownNames(pid);
        return names.contains(status) && names.contains(pill);
    };
    const QString pillIdle = QStringLiteral("Status: Ready");
    const bool ready = spinUntil([&] { return says(QStringLiteral("Ready"), pillIdle); }, 60000);
    const qint64 readyMs = clock.elapsed();
    ASSERT_TRUE(ready) << shownNames(pid).join(QStringLiteral(" | ")).toStdString() << "\n"
                       << app.readAll().toStdString();
    std::printf("[ FirstStart ] \"Ready\" and \"%s\" after %lld ms\n", qPrintable(pillIdle), readyMs);

    // Parakeet cannot be downloaded: the stand-by keeps serving.
    const QString log = data.filePath(QStringLiteral("whisper.log"));
    ASSERT_TRUE(spinUntil([&] { return readText(log).contains(QStringLiteral("Parakeet load FAILED")); }, 60000))
        << readText(log).toStdString();
    // (A question over the bus is answered only after the app has dealt
    // with the failure it just logged.)
    EXPECT_TRUE(says(QStringLiteral("Ready"), pillIdle)) << shownNames(pid).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shownNames(pid).contains(QStringLiteral("Model ready · base.en")));
    // Why Parakeet is missing, and what serves meanwhile: the connection, not
    // a failed model.
    EXPECT_TRUE(spinUntil([&] {
        return shownNames(pid).contains(
            QStringLiteral("Couldn't download Parakeet. Check your connection. Using base.en meanwhile."));
    }, desktopPatienceMs)) << shownNames(pid).join(QStringLiteral(" | ")).toStdString();
    const QString said = QString::fromUtf8(app.readAll());
    EXPECT_FALSE(said.contains(QStringLiteral("vocelle.status: Model failed to load"))) << said.toStdString();
    EXPECT_TRUE(readText(log).contains(QStringLiteral("ggml-base.en.bin as found"))) << readText(log).toStdString();
    std::printf("[ FirstStart ] whisper.log:\n%s", qPrintable(readText(log)));

    stopProcess(app, 5000);
}
