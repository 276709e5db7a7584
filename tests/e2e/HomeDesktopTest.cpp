// The home screen of the real application, used over the accessibility bus
// the way a screen-reader user would: "Start dictation" records from the
// virtual microphone, the text shows as the latest output and lands in
// history.json, "Edit & teach" changes the saved text and teaches the
// dictionary, and Undo takes the word back out.
#include "e2e/EndToEndRun.h"
#include "fakes/AtspiTree.h"
#include "platform/DesktopTests.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

#include <functional>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

using AtspiTree::nameOf;

// Depth-first walk; `visit` returns false to stop the whole walk.
bool walk(AtspiAccessible* acc, const std::function<bool(AtspiAccessible*)>& visit, int depth = 0)
{
    if (depth > 60 || !visit(acc))
        return false;
    const gint n = atspi_accessible_get_child_count(acc, nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(acc, i, nullptr);
        if (!child)
            continue;
        const bool go = walk(child, visit, depth + 1);
        g_object_unref(child);
        if (!go)
            return false;
    }
    return true;
}

// The application named `name` on the accessibility bus (a new reference).
AtspiAccessible* application(const QString& name)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible* found = nullptr;
    const gint n = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < n && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && nameOf(app) == name)
            found = app;
        else if (app)
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

// The first element with that role and name (a new reference), or none.
AtspiAccessible* element(AtspiAccessible* root, AtspiRole role, const QString& name)
{
    AtspiAccessible* found = nullptr;
    atspi_accessible_clear_cache(root);
    walk(root, [&](AtspiAccessible* acc) {
        if (atspi_accessible_get_role(acc, nullptr) == role && nameOf(acc) == name) {
            found = ATSPI_ACCESSIBLE(g_object_ref(acc));
            return false;
        }
        return true;
    });
    return found;
}

// Runs the element's press action; false when it has none.
bool press(AtspiAccessible* acc)
{
    AtspiAction* action = atspi_accessible_get_action_iface(acc);
    if (!action)
        return false;
    bool pressed = false;
    const gint count = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < count && !pressed; ++i) {
        gchar* name = atspi_action_get_action_name(action, i, nullptr);
        if (name && QByteArray(name).compare("press", Qt::CaseInsensitive) == 0)
            pressed = atspi_action_do_action(action, i, nullptr);
        g_free(name);
    }
    g_object_unref(action);
    return pressed;
}

// Waits for the named element, then presses it.
bool pressWhenThere(AtspiAccessible* root, AtspiRole role, const QString& name)
{
    bool pressed = false;
    spinUntil([&] {
        AtspiAccessible* acc = element(root, role, name);
        if (acc) {
            pressed = press(acc);
            g_object_unref(acc);
        }
        return pressed;
    }, desktopPatienceMs);
    return pressed;
}

bool focused(AtspiAccessible* acc)
{
    atspi_accessible_clear_cache(acc);
    AtspiStateSet* states = atspi_accessible_get_state_set(acc);
    const bool on = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    if (states)
        g_object_unref(states);
    return on;
}

// Every element as "role:name", for failure messages.
std::string seen(AtspiAccessible* root)
{
    QStringList out;
    atspi_accessible_clear_cache(root);
    walk(root, [&](AtspiAccessible* acc) {
        gchar* r = atspi_accessible_get_role_name(acc, nullptr);
        AtspiStateSet* states = atspi_accessible_get_state_set(acc);
        const bool on = states && atspi_state_set_contains(states, ATSPI_STATE_SENSITIVE);
        if (states)
            g_object_unref(states);
        out << QString::fromUtf8(r) + QStringLiteral(":") + nameOf(acc) + (on ? QString() : QStringLiteral(" (off)"));
        g_free(r);
        return true;
    });
    return out.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

TEST(HomeDesktop, StartDictationThenEditAndTeachAndUndo)
{
    REQUIRE_DESKTOP();
    if (qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
        GTEST_SKIP() << "needs the audio server of scripts/with-desktop";
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    AtspiTree::patientCalls(desktopPatienceMs);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString speech = EndToEndRun::speak(
        QStringLiteral("Please send the quarterly report to the whole team by Friday morning."), folder.path());
    ASSERT_FALSE(speech.isEmpty()) << "espeak-ng could not speak";

    // The application's controls on the accessibility bus.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    EndToEndRun::Setup setup;
    // A catalogue name without a pinned checksum: the generated file stands in.
    setup.speechModel = QStringLiteral("distil-whisper_distil-large-v3_turbo");
    setup.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
    setup.style = QStringLiteral("raw");
    EndToEndRun run(setup);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    AtspiAccessible* app = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (app = application(QStringLiteral("Vocelle"))) != nullptr; }, desktopPatienceMs))
        << "Vocelle is not on the accessibility bus";

    const qsizetype from = run.statuses().size();
    ASSERT_TRUE(pressWhenThere(app, ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Start dictation")));
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from))
        << run.appOutput().toStdString();
    EndToEndRun::playAndWait(speech);
    ASSERT_TRUE(pressWhenThere(app, ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Stop dictation")));
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 240000, from + 1))
        << run.statusTexts(from).join(QStringLiteral(" | ")).toStdString();

    const QJsonArray history = run.historyWith(1);
    ASSERT_EQ(history.size(), 1);
    const QJsonObject entry = history.first().toObject();
    const QString said = entry.value(QStringLiteral("text")).toString();
    EXPECT_FALSE(said.isEmpty());
    EXPECT_GT(entry.value(QStringLiteral("speakMs")).toDouble(), 1000);

    // The latest output card shows it.
    EXPECT_TRUE(spinUntil([&] {
        AtspiAccessible* latest = element(app, ATSPI_ROLE_LABEL, said);
        if (latest)
            g_object_unref(latest);
        return latest != nullptr;
    }, desktopPatienceMs)) << "no latest output reading " << said.toStdString() << "; seen " << seen(app);

    // Edit & teach: the last two words were a misheard name. The corrected
    // text replaces the saved one and the dictionary learns the name.
    const qsizetype cut = said.lastIndexOf(QLatin1Char(' '), said.lastIndexOf(QLatin1Char(' ')) - 1) + 1;
    ASSERT_GT(cut, 0) << "too few words to correct: " << said.toStdString();
    const QString heard = said.mid(cut).chopped(said.endsWith(QLatin1Char('.')) ? 1 : 0);
    const QString corrected = said.left(cut) + QStringLiteral("QuillGrove.");
    ASSERT_TRUE(pressWhenThere(app, ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Edit & teach")));
    // Typed as a user would: focus, caret at the end, erase, type.
    bool written = false;
    spinUntil([&] {
        AtspiAccessible* editor = element(app, ATSPI_ROLE_TEXT, QStringLiteral("Dictation text"));
        if (!editor)
            return false;
        AtspiComponent* component = atspi_accessible_get_component_iface(editor);
        AtspiText* text = atspi_accessible_get_text_iface(editor);
        // The keys go to the sheet once its editor says it has the keyboard,
        // with the caret at the end.
        const gint end = text ? atspi_text_get_character_count(text, nullptr) : 0;
        if (component && text && atspi_component_grab_focus(component, nullptr)
            && spinUntil([&] { return focused(editor); }, desktopPatienceMs)
            && atspi_text_set_caret_offset(text, end, nullptr)
            && spinUntil([&] { return atspi_text_get_caret_offset(text, nullptr) == end; }, desktopPatienceMs)) {
            for (qsizetype i = cut; i < said.size(); ++i)
                atspi_generate_keyboard_event(0xff08 /* BackSpace */, nullptr, ATSPI_KEY_SYM, nullptr);
            atspi_generate_keyboard_event(0, "QuillGrove.", ATSPI_KEY_STRING, nullptr);
            written = spinUntil([&] {
                gchar* chars = atspi_text_get_text(text, 0, -1, nullptr);
                const QString now = chars ? QString::fromUtf8(chars) : QString();
                g_free(chars);
                return now == corrected;
            }, desktopPatienceMs);
        }
        if (component)
            g_object_unref(component);
        if (text)
            g_object_unref(text);
        g_object_unref(editor);
        return true;
    }, desktopPatienceMs);
    ASSERT_TRUE(written) << "typing into the sheet's editor did not change it; seen "
                         << seen(app) << "\nwindows: " << atspi_accessible_get_child_count(app, nullptr) << "\noutput:\n" << run.appOutput().toStdString();
    ASSERT_TRUE(pressWhenThere(app, ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Save")));
    EXPECT_TRUE(spinUntil([&] {
        const QJsonArray now = run.history();
        return !now.isEmpty() && now.first().toObject().value(QStringLiteral("text")).toString() == corrected.trimmed();
    }, desktopPatienceMs)) << "history.json did not get the corrected text";

    const QString vocabularyFile = run.home() + QStringLiteral("/.vocelle/vocabulary.json");
    const auto vocabulary = [&] {
        QFile file(vocabularyFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString note = QStringLiteral("Learned: “") + heard + QStringLiteral("” → “QuillGrove”");
    EXPECT_TRUE(spinUntil([&] {
        AtspiAccessible* shown = element(app, ATSPI_ROLE_LABEL, note);
        if (shown)
            g_object_unref(shown);
        return shown != nullptr;
    }, desktopPatienceMs)) << "no learned note " << note.toStdString() << "; seen " << seen(app);
    EXPECT_TRUE(vocabulary().contains(QStringLiteral("QuillGrove"))) << vocabulary().toStdString();

    // Undo takes the word back out; the corrected text stays.
    ASSERT_TRUE(pressWhenThere(app, ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Undo")));
    EXPECT_TRUE(spinUntil([&] { return !vocabulary().contains(QStringLiteral("QuillGrove")); }, desktopPatienceMs))
        << vocabulary().toStdString();
    EXPECT_EQ(run.history().first().toObject().value(QStringLiteral("text")).toString(), corrected);

    g_object_unref(app);
    QString how;
    EXPECT_TRUE(run.terminate(20000, &how)) << how.toStdString();
}
