// Runs the tst_*.qml files of this folder against the Vocelle module, with a
// session object over fakes as the DictationModel singleton and a temporary
// HOME. Any QML warning fails the run, also one no test function caught. A
// button that opens the desktop's settings starts nothing here.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "fakes/OffscreenHome.h"
#include "platform/SettingsTool.h"
#include "storage/Config.h"
#include "ui/DictationModelSingleton.h"
#include "ui/QmlModule.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QStyleHints>
#include <QQmlError>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

// Warnings of the QML engines: binding and type errors, missing types,
// failed creations. The engines print them as well.
int qmlWarnings = 0;

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // Tab goes to every control, as on the desktop (the offscreen
        // platform stops only at text fields).
        QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
        SettingsTool::setOpener([](const QStringList&) { return false; });
        // A user who has been through the first-run setup: the tests of the
        // screens see no first-run sheet over them; the tests of the sheet
        // ask for it (runSetupAgain) or make it themselves.
        Config::set(QStringLiteral("onboarded"), true);
        session_ = std::make_unique<FakeSession>();
        model_ = std::make_unique<DictationModel>(session_->services());
        DictationModelSingleton::provide(model_.get());
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QmlModule::prepare(*engine);
        connect(engine, &QQmlEngine::warnings, this, [](const QList<QQmlError>& warnings) {
            qmlWarnings += int(warnings.size());
        });
    }

    void cleanupTestCase()
    {
        DictationModelSingleton::provide(nullptr);
        model_.reset();
        session_.reset();
    }

private:
    std::unique_ptr<FakeSession> session_;
    std::unique_ptr<DictationModel> model_;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vocelle-qml-home-XXXXXX"));
    if (!useOffscreenHome(home))
        return 1;

    // QUICK_TEST_MAIN_WITH_SETUP, plus the verdict on QML warnings.
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    const int failures = quick_test_main_with_setup(argc, argv, "vocelle_qml", QUICK_TEST_SOURCE_DIR, &setup);
    if (failures != 0)
        return failures;
    if (qmlWarnings > 0) {
        std::fprintf(stderr, "FAIL: %d QML warning(s), shown above.\n", qmlWarnings);
        return 1;
    }
    return 0;
}

#include "main.moc"
