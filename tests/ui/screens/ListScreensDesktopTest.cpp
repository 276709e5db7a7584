// The History, Dictionary and Snippets screens of the real application, read
// and driven over AT-SPI on the private desktop: their rows as a screen
// reader reads them, and a word taught by voice (espeak-ng into the virtual
// microphone) landing in vocabulary.json.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "fakes/AtspiTree.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

#include <functional>

// Last: Xlib's macros clash with names above.
#include <X11/keysym.h>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

using Ui = AppUi;

bool writeJson(const QString& path, const QJsonArray& array)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(array).toJson()) > 0;
}

class ListScreensDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        if (atspi_init() > 1)
            GTEST_SKIP() << "no accessibility bus";
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    static EndToEndRun::Setup setup()
    {
        EndToEndRun::Setup s;
        s.speechModel = QStringLiteral("small.en");
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        s.style = QStringLiteral("raw");
        s.waitUntilIdle = false;
        return s;
    }
};

} // namespace

TEST_F(ListScreensDesktop, RowsReadOverAtspi)
{
    EndToEndRun run(setup());
    const QDir data(run.home() + QStringLiteral("/.vocelle"));
    ASSERT_TRUE(QDir().mkpath(data.path()));
    const QDateTime at(QDate::currentDate(), QTime(9, 5));
    ASSERT_TRUE(writeJson(data.filePath("history.json"), QJsonArray {QJsonObject {
        {"id", "h1"}, {"at", double(at.toMSecsSinceEpoch())}, {"raw", "book the train"},
        {"text", "Book the train."}, {"words", 3}, {"speakMs", 1200.0}, {"procMs", 300.0},
        {"activeMs", 1000.0}, {"app", "editor"}}}));
    ASSERT_TRUE(writeJson(data.filePath("snippets.json"),
        QJsonArray {QJsonObject {{"trigger", "sign off"}, {"expansion", "Best, Anna"}}}));
    ASSERT_TRUE(writeJson(data.filePath("vocabulary.json"), QJsonArray {QJsonObject {
        {"term", "Kubernetes"}, {"variants", QJsonArray {"cooper netties"}}, {"source", "manual"},
        {"addedAt", 0.0}, {"uses", 0}}}));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    Ui ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("History"); }, 30000));

    ASSERT_TRUE(ui.show("History"));
    EXPECT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("9:05 AM: Book the train."); },
                          desktopPatienceMs))
        << ui.names(ATSPI_ROLE_LIST_ITEM).join(" | ").toStdString();
    EXPECT_TRUE(ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Clear all"));

    ASSERT_TRUE(ui.show("Snippets"));
    EXPECT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("\u201csign off\u201d: Best, Anna"); },
                          desktopPatienceMs))
        << ui.names(ATSPI_ROLE_LIST_ITEM).join(" | ").toStdString();
    EXPECT_TRUE(ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Edit \u201csign off\u201d"));

    ASSERT_TRUE(ui.show("Dictionary"));
    EXPECT_TRUE(spinUntil([&] {
        return ui.names(ATSPI_ROLE_LIST_ITEM).contains("Kubernetes, sounds like: cooper netties");
    }, desktopPatienceMs)) << ui.names(ATSPI_ROLE_LIST_ITEM).join(" | ").toStdString();
    EXPECT_TRUE(ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Delete \u201cKubernetes\u201d"));
}

TEST_F(ListScreensDesktop, TeachesAWordByVoice)
{
    if (qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
        GTEST_SKIP() << "needs the audio server of scripts/with-desktop";
    QTemporaryDir folder;
    const QString speech = EndToEndRun::speak(QStringLiteral("cooper netties"), folder.path(), 2.0);
    ASSERT_FALSE(speech.isEmpty()) << "espeak-ng could not speak";

    EndToEndRun run(setup());
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    Ui ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("Dictionary"); }, 30000));
    ASSERT_TRUE(ui.show("Dictionary"));

    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Say the word"));
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Stop listening"); },
                          desktopPatienceMs))
        << ui.names(ATSPI_ROLE_LABEL).join(" | ").toStdString() << "\n"
        << ui.names(ATSPI_ROLE_PUSH_BUTTON).join(" | ").toStdString() << "\n"
        << run.appOutput().toStdString();
    ASSERT_TRUE(EndToEndRun::playAndWait(speech));
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Stop listening"));

    // What the recognizer heard, or that it heard nothing.
    QString hint;
    spinUntil([&] {
        for (const QString& n : ui.names(ATSPI_ROLE_LABEL)) {
            if (n.startsWith("Heard \u201c") || n.startsWith("No speech heard")) {
                hint = n;
                return true;
            }
        }
        return false;
    }, 120000);
    ASSERT_TRUE(hint.startsWith("Heard \u201c")) << "hint: " << hint.toStdString() << "\n"
                                                  << run.appOutput().toStdString();
    const QString heard = hint.mid(7, hint.indexOf(u'\u201d') - 7);

    ASSERT_TRUE(ui.type("Correct spelling", "Kubernetes"));
    ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_PUSH_BUTTON, "Add"); }, desktopPatienceMs));

    // The word lands in the file, with what was heard as a variant unless
    // the recognizer heard it right.
    QJsonObject stored;
    EXPECT_TRUE(spinUntil([&] {
        QFile f(run.home() + "/.vocelle/vocabulary.json");
        if (!f.open(QIODevice::ReadOnly))
            return false;
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array()) {
            if (v.toObject().value("term").toString() == "Kubernetes")
                stored = v.toObject();
        }
        return !stored.isEmpty();
    }, desktopPatienceMs)) << "heard: " << heard.toStdString();
    EXPECT_EQ(stored.value("source").toString(), "manual");
    const QJsonArray variants = stored.value("variants").toArray();
    EXPECT_TRUE(variants.isEmpty() || variants.first().toString() == heard) << "heard: " << heard.toStdString();
}

// A screen reader counts every dictation of the list, out of sight too, not
// the rows on show, and the rows' "More actions" menu has a name.
TEST_F(ListScreensDesktop, HistoryListHoldsEveryDictationAndItsMenuIsNamed)
{
    EndToEndRun run(setup());
    const QDir data(run.home() + QStringLiteral("/.vocelle"));
    ASSERT_TRUE(QDir().mkpath(data.path()));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QJsonArray history;
    for (int i = 0; i < 36; ++i) {
        history.append(QJsonObject {{"id", QStringLiteral("h%1").arg(i)}, {"at", double(now - i * 3600 * 1000)},
            {"raw", "note"}, {"text", QStringLiteral("Note number %1.").arg(i)}, {"words", 3}, {"speakMs", 1200.0},
            {"procMs", 300.0}, {"activeMs", 1000.0}, {"app", "editor"}});
    }
    ASSERT_TRUE(writeJson(data.filePath("history.json"), history));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    Ui ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("History"); }, 30000));
    ASSERT_TRUE(ui.show("History"));
    // The rows the list itself holds, as a screen reader counts them.
    const auto rows = [&] {
        int count = -1;
        ui.with(ATSPI_ROLE_LIST, QStringLiteral("History"), [&](AtspiAccessible* list) {
            count = 0;
            const gint n = atspi_accessible_get_child_count(list, nullptr);
            for (gint i = 0; i < n; ++i) {
                AtspiAccessible* child = atspi_accessible_get_child_at_index(list, i, nullptr);
                if (child && atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_LIST_ITEM)
                    ++count;
                if (child)
                    g_object_unref(child);
            }
        });
        return count;
    };
    EXPECT_TRUE(spinUntil([&] { return rows() == 36; }, desktopPatienceMs)) << rows() << " rows in the list";

    // The first row's "More actions" opens a menu that says what it is.
    QString more;
    AtspiRole moreRole = ATSPI_ROLE_INVALID;
    ASSERT_TRUE(spinUntil([&] {
        for (AtspiRole role : {ATSPI_ROLE_PUSH_BUTTON, ATSPI_ROLE_PUSH_BUTTON_MENU}) {
            for (const QString& name : ui.names(role)) {
                if (name.startsWith(QStringLiteral("More actions for the dictation of")) && name.contains("Note number 0.")) {
                    more = name;
                    moreRole = role;
                }
            }
        }
        return !more.isEmpty();
    }, desktopPatienceMs)) << ui.names(ATSPI_ROLE_PUSH_BUTTON).join(" | ").toStdString();
    ASSERT_TRUE(ui.press(moreRole, more));
    const auto menus = [&] { return ui.shownNames(ATSPI_ROLE_POPUP_MENU) + ui.shownNames(ATSPI_ROLE_MENU); };
    EXPECT_TRUE(spinUntil([&] { return menus().contains(QStringLiteral("More actions")); }, desktopPatienceMs))
        << "menus on show: " << menus().join(" | ").toStdString();
    Ui::tap(XK_Escape);
}
