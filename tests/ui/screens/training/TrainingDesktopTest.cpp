// The read-aloud practice of the real application on the private desktop: a
// practice line read with a slip by espeak-ng into the virtual microphone is
// learned into vocabulary.json, and undone from the summary. The Whisper
// test model used here answers any speech with that misreading.
#include "e2e/EndToEndRun.h"
#include "fakes/AtspiTree.h"
#include "platform/DesktopTests.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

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

    // Names of the elements of one role that show, in tree order: what a
    // screen reader reads of the phase on screen.
    QStringList names(AtspiRole role)
    {
        QStringList out;
        if (!ready())
            return out;
        atspi_accessible_clear_cache(root_);
        walk(root_, [&](AtspiAccessible* acc) {
            if (atspi_accessible_get_role(acc, nullptr) == role && showing(acc))
                out << nameOf(acc);
            return true;
        });
        return out;
    }

    // The default action ("press") of the first element of that role and
    // name, as a screen reader user would; false when there is none.
    bool press(AtspiRole role, const QString& name)
    {
        if (!ready())
            return false;
        atspi_accessible_clear_cache(root_);
        bool pressed = false;
        bool found = false;
        walk(root_, [&](AtspiAccessible* acc) {
            if (found)
                return false;
            if (atspi_accessible_get_role(acc, nullptr) != role || nameOf(acc) != name)
                return true;
            found = true;
            AtspiAction* action = atspi_accessible_get_action_iface(acc);
            if (!action)
                return false;
            const gint count = atspi_action_get_n_actions(action, nullptr);
            for (gint i = 0; i < count && !pressed; ++i) {
                gchar* n = atspi_action_get_action_name(action, i, nullptr);
                if (n && QByteArray(n).compare("press", Qt::CaseInsensitive) == 0)
                    pressed = atspi_action_do_action(action, i, nullptr);
                g_free(n);
            }
            g_object_unref(action);
            return false;
        });
        return pressed;
    }

private:
    static bool showing(AtspiAccessible* acc)
    {
        AtspiStateSet* states = atspi_accessible_get_state_set(acc);
        const bool shows = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        if (states)
            g_object_unref(states);
        return shows;
    }

    bool ready()
    {
        if (!root_)
            root_ = appOf(pid_);
        return root_ != nullptr;
    }

    qint64 pid_;
    AtspiAccessible* root_ = nullptr;
};

// The variants of `term` in the vocabulary file, or none when the term is missing.
std::optional<QStringList> variantsOf(const QString& home, const QString& term)
{
    QFile f(home + QStringLiteral("/.vocelle/vocabulary.json"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array()) {
        const QJsonObject entry = v.toObject();
        if (entry.value(QStringLiteral("term")).toString() != term)
            continue;
        QStringList variants;
        for (const QJsonValue& variant : entry.value(QStringLiteral("variants")).toArray())
            variants.append(variant.toString());
        return variants;
    }
    return std::nullopt;
}

class TrainingDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        if (qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
            GTEST_SKIP() << "needs the audio server of scripts/with-desktop";
        if (atspi_init() > 1)
            GTEST_SKIP() << "no accessibility bus";
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
};

} // namespace

TEST_F(TrainingDesktop, LearnsAMisreadLineAndUndoesIt)
{
    QTemporaryDir folder;
    const QString speech =
        EndToEndRun::speak(QStringLiteral("Make sure post grass Q L is set up correctly."), folder.path(), 3.0);
    ASSERT_FALSE(speech.isEmpty()) << "espeak-ng could not speak";

    EndToEndRun::Setup setup;
    setup.speechModel = QStringLiteral("small.en");
    setup.speechFile = modelsDir + QStringLiteral("/whisper-tiny-misread.bin");
    setup.style = QStringLiteral("raw");
    setup.waitUntilIdle = false;
    EndToEndRun run(setup);
    // One word of the user's own: the practice's first line is built on it.
    const QDir data(run.home() + QStringLiteral("/.vocelle"));
    ASSERT_TRUE(QDir().mkpath(data.path()));
    QFile vocabulary(data.filePath(QStringLiteral("vocabulary.json")));
    ASSERT_TRUE(vocabulary.open(QIODevice::WriteOnly));
    vocabulary.write(QJsonDocument(QJsonArray {QJsonObject {{"term", "PostgreSQL"}, {"variants", QJsonArray {}},
        {"source", "manual"}, {"addedAt", 0.0}, {"uses", 0}}}).toJson());
    vocabulary.close();
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    Ui ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_LIST_ITEM, "Training"); }, 30000));
    ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_PUSH_BUTTON, "Skip to reading practice"); },
                          desktopPatienceMs));
    ASSERT_TRUE(spinUntil([&] {
        return ui.names(ATSPI_ROLE_LABEL).contains("Make sure PostgreSQL is set up correctly.");
    }, 30000)) << ui.names(ATSPI_ROLE_LABEL).join(" | ").toStdString();

    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Record this line"));
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_PUSH_BUTTON).contains("Stop recording"); },
                          desktopPatienceMs))
        << run.appOutput().toStdString();
    ASSERT_TRUE(EndToEndRun::playAndWait(speech));
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Stop recording"));

    // The slip is learned as a variant of the term.
    const QString learned = QStringLiteral("Learned \u201cpost grass QL\u201d \u2192 \u201cPostgreSQL\u201d \u2713");
    QString feedback;
    spinUntil([&] {
        for (const QString& n : ui.names(ATSPI_ROLE_LABEL)) {
            if (n.startsWith("Learned \u201c") || n.startsWith("No speech heard") || n.startsWith("Recorded")
                || n.startsWith("Already accurate"))
                feedback = n;
        }
        return !feedback.isEmpty();
    }, 120000);
    ASSERT_EQ(feedback, learned) << run.appOutput().toStdString();
    EXPECT_EQ(variantsOf(run.home(), "PostgreSQL"), QStringList {"post grass QL"});

    // After the pause the next line; the rest are skipped to the summary.
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LABEL).contains("Phrase 2 of 12"); }, desktopPatienceMs));
    for (int line = 3; line <= 12; ++line) {
        ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Skip this one"));
        ASSERT_TRUE(spinUntil([&] {
            return ui.names(ATSPI_ROLE_LABEL).contains(QStringLiteral("Phrase %1 of 12").arg(line));
        }, desktopPatienceMs)) << line;
    }
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Skip this one"));
    ASSERT_TRUE(spinUntil([&] {
        return ui.names(ATSPI_ROLE_HEADING).contains("Nice work \u2014 Vocelle is sharper now");
    }, desktopPatienceMs));
    EXPECT_TRUE(ui.names(ATSPI_ROLE_LABEL).contains("Learned 1 new correction, saved to your Dictionary."));

    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Undo learning \u201cPostgreSQL\u201d"));
    EXPECT_TRUE(spinUntil([&] { return variantsOf(run.home(), "PostgreSQL") == QStringList(); }, desktopPatienceMs));
    EXPECT_TRUE(ui.names(ATSPI_ROLE_HEADING).contains("All set"));
}
