// The History, Dictionary and Snippets screens of the real application, read
// and driven over AT-SPI on the private desktop: their rows as a screen
// reader reads them, and a word taught by voice (espeak-ng into the virtual
// microphone) landing in vocabulary.json.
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

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>

namespace {

using AtspiTree::appOf;
using AtspiTree::nameOf;
using AtspiTree::walk;

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

// The application's accessible tree, read afresh each time.
class Ui {
public:
    explicit Ui(qint64 pid)
        : pid_(pid)
    {
    }
    ~Ui()
    {
        if (root_)
            g_object_unref(root_);
    }

    bool ready()
    {
        if (!root_)
            root_ = appOf(pid_);
        return root_ != nullptr;
    }

    // Names of the elements of one role, in tree order.
    QStringList names(AtspiRole role)
    {
        QStringList out;
        if (!ready())
            return out;
        atspi_accessible_clear_cache(root_);
        walk(root_, [&](AtspiAccessible* acc) {
            if (atspi_accessible_get_role(acc, nullptr) == role)
                out << nameOf(acc);
            return true;
        });
        return out;
    }

    // Runs `use` on the first element of that role and name; false when none.
    bool with(AtspiRole role, const QString& name, const std::function<void(AtspiAccessible*)>& use)
    {
        if (!ready())
            return false;
        atspi_accessible_clear_cache(root_);
        bool done = false;
        walk(root_, [&](AtspiAccessible* acc) {
            if (done)
                return false;
            if (atspi_accessible_get_role(acc, nullptr) == role && nameOf(acc) == name) {
                use(acc);
                done = true;
                return false;
            }
            return true;
        });
        return done;
    }

    // Its default action ("press"), as a screen reader user would.
    bool press(AtspiRole role, const QString& name)
    {
        bool pressed = false;
        with(role, name, [&](AtspiAccessible* acc) {
            AtspiAction* action = atspi_accessible_get_action_iface(acc);
            if (!action)
                return;
            const gint count = atspi_action_get_n_actions(action, nullptr);
            for (gint i = 0; i < count && !pressed; ++i) {
                gchar* n = atspi_action_get_action_name(action, i, nullptr);
                if (n && QByteArray(n).compare("press", Qt::CaseInsensitive) == 0)
                    pressed = atspi_action_do_action(action, i, nullptr);
                g_free(n);
            }
            g_object_unref(action);
        });
        return pressed;
    }

    // Focuses the field of that name and types `text` into it on the keyboard.
    bool type(const QString& name, const QString& text)
    {
        bool focused = false;
        if (!ready())
            return false;
        // The keys go to the X focus: an earlier test may have left it on a
        // window that is gone, or under the pointer elsewhere.
        DesktopTarget::focusWindowOf(pid_);
        atspi_accessible_clear_cache(root_);
        walk(root_, [&](AtspiAccessible* acc) {
            if (focused)
                return false;
            if (nameOf(acc) != name)
                return true;
            AtspiComponent* component = atspi_accessible_get_component_iface(acc);
            if (!component)
                return true;
            focused = atspi_component_grab_focus(component, nullptr);
            g_object_unref(component);
            return false;
        });
        if (!focused)
            return false;
        QThread::msleep(300);
        Display* d = XOpenDisplay(nullptr);
        if (!d)
            return false;
        const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
        for (const QChar c : text) {
            const KeySym sym = XStringToKeysym(QString(c).toLatin1().constData());
            const KeyCode code = XKeysymToKeycode(d, sym);
            const bool upper = c.isUpper();
            if (upper)
                XTestFakeKeyEvent(d, shift, True, CurrentTime);
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
            if (upper)
                XTestFakeKeyEvent(d, shift, False, CurrentTime);
            XFlush(d);
            QThread::msleep(20);
        }
        XCloseDisplay(d);
        return true;
    }

    // Chooses a screen in the sidebar.
    bool show(const QString& screen)
    {
        return press(ATSPI_ROLE_LIST_ITEM, screen)
            && spinUntil([&] { return names(ATSPI_ROLE_HEADING).contains(screen); }, 10000);
    }

private:
    qint64 pid_;
    AtspiAccessible* root_ = nullptr;
};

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
    EXPECT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("9:05 AM: Book the train."); }, 10000))
        << ui.names(ATSPI_ROLE_LIST_ITEM).join(" | ").toStdString();
    EXPECT_TRUE(ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Clear all"));

    ASSERT_TRUE(ui.show("Snippets"));
    EXPECT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("\u201csign off\u201d: Best, Anna"); }, 10000))
        << ui.names(ATSPI_ROLE_LIST_ITEM).join(" | ").toStdString();
    EXPECT_TRUE(ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Edit \u201csign off\u201d"));

    ASSERT_TRUE(ui.show("Dictionary"));
    EXPECT_TRUE(spinUntil([&] {
        return ui.names(ATSPI_ROLE_LIST_ITEM).contains("Kubernetes, sounds like: cooper netties");
    }, 10000)) << ui.names(ATSPI_ROLE_LIST_ITEM).join(" | ").toStdString();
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
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Stop listening"); }, 10000))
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
    ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_PUSH_BUTTON, "Add"); }, 5000));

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
    }, 10000)) << "heard: " << heard.toStdString();
    EXPECT_EQ(stored.value("source").toString(), "manual");
    const QJsonArray variants = stored.value("variants").toArray();
    EXPECT_TRUE(variants.isEmpty() || variants.first().toString() == heard) << "heard: " << heard.toStdString();
}
