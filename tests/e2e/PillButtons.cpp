#include "e2e/PillButtons.h"

#include "e2e/AppUi.h"
#include "platform/DesktopTests.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString doneName = QStringLiteral("Done, insert dictation");
const QString cancelName = QStringLiteral("Cancel dictation");

// The newest training-log record of a finished dictation.
QJsonObject lastDictation(const EndToEndRun& run)
{
    const QList<QJsonObject> log = run.trainingLog();
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        if (it->contains(QStringLiteral("final")))
            return *it;
    }
    return {};
}

} // namespace

void checkPillButtons(EndToEndRun& run, const QString& speech, const PillDriver& pill)
{
    AppUi ui(run.pid());
    const auto use = [&](const QString& button, bool byClick) {
        if (!byClick)
            return ui.press(ATSPI_ROLE_PUSH_BUTTON, button);
        bool clicked = false;
        ui.with(ATSPI_ROLE_PUSH_BUTTON, button, [&](AtspiAccessible* acc) { clicked = pill.click(acc); });
        return clicked;
    };
    for (const bool done : {false, true}) {
        for (const bool byClick : {true, false}) {
            const QString button = done ? doneName : cancelName;
            SCOPED_TRACE((button + (byClick ? QStringLiteral(" by a click") : QStringLiteral(" by Press"))).toStdString());
            const qsizetype from = run.statuses().size();
            const qsizetype entries = run.history().size();
            const QString before = run.target().text();
            ASSERT_TRUE(pill.start()) << "no pill\n" << pill.transcript();
            if (done)
                EndToEndRun::playAndWait(speech);
            ASSERT_TRUE(use(button, byClick)) << "no " << button.toStdString() << " on the pill\n" << pill.transcript();
            if (!done) {
                ASSERT_TRUE(run.waitForStatus(QStringLiteral("Cancelled"), 10000, from)) << pill.transcript();
                ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 10000, from + 1)) << pill.transcript();
                EXPECT_EQ(run.target().text(), before);
                EXPECT_EQ(run.history().size(), entries);
                continue;
            }
            ASSERT_TRUE(run.waitForStatus(QStringLiteral("Transcribing\u2026"), 10000, from))
                << button.toStdString() << " did not end the recording\n" << pill.transcript();
            ASSERT_TRUE(spinUntil([&] { return run.target().text() != before; }, 240000)) << pill.transcript();
            ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 60000, from + 1)) << pill.transcript();
            const QJsonArray history = run.historyWith(entries + 1);
            ASSERT_EQ(history.size(), entries + 1) << pill.transcript();
            const QJsonObject entry = history.first().toObject();
            const QString text = entry.value(QStringLiteral("text")).toString();
            EXPECT_FALSE(text.isEmpty());
            EXPECT_TRUE(run.target().text().endsWith(text)) << run.target().text().toStdString();
            // The training log's record of it says the pill ended it.
            const QJsonValue id = entry.value(QStringLiteral("id"));
            EXPECT_TRUE(spinUntil([&] { return lastDictation(run).value(QStringLiteral("id")) == id; }, 10000));
            EXPECT_EQ(lastDictation(run).value(QStringLiteral("stop")).toString(), QStringLiteral("pill"));
        }
    }
}
