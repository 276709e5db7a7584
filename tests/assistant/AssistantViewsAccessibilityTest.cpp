// The Brainstorm window as a screen reader has it, offscreen over the
// scripted model: its buttons say whether they can be used as they are
// drawn, and their default action does what a click does. The Ask AI window
// says so when a message typed meanwhile waits for the reply.
#include "assistant/WindowedAssistant.h"
#include "fakes/FakeLanguageModel.h"
#include "llm/ModelCleanup.h"
#include "ui/QmlModule.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(VocellePlugin)

namespace {

class AssistantViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanguageModel::setSystemDefault(model_);
        QmlModule::prepare(engine_);
        assistant_ = std::make_unique<WindowedAssistant>();
        QmlModule::provideAssistantWindows(engine_, &windows_);
    }
    void TearDown() override
    {
        QmlModule::forgetAssistantWindows();
        assistant_.reset();
        ModelCleanup::dropKeptSessions();
        LanguageModel::setSystemDefault(nullptr);
    }

    BrainstormWindowController& brainstorm() { return assistant_->brainstormWindow(); }
    BrainstormSession& session() { return *brainstorm().session(); }

    QAccessibleInterface* button(const char* objectName)
    {
        auto* item = brainstorm().window()->findChild<QQuickItem*>(QString::fromUtf8(objectName));
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }
    bool usable(const char* objectName)
    {
        QAccessibleInterface* b = button(objectName);
        return b && !b->state().disabled;
    }
    void press(const char* objectName)
    {
        QAccessibleInterface* b = button(objectName);
        ASSERT_TRUE(b && b->actionInterface()) << objectName;
        EXPECT_EQ(b->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction()) << objectName;
        b->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    std::shared_ptr<FakeLanguageModel> model_ = std::make_shared<FakeLanguageModel>();
    QQmlEngine engine_;
    std::unique_ptr<WindowedAssistant> assistant_;
    QObject windows_; // goes before the controllers its windows show
};

class BrainstormAccessibility : public AssistantViews {
protected:
    void SetUp() override
    {
        AssistantViews::SetUp();
        brainstorm().open();
        ASSERT_NE(brainstorm().window(), nullptr);
    }
};

} // namespace

TEST_F(BrainstormAccessibility, ButtonsSayWhatTheyAreDrawnAs)
{
    struct Case {
        const char* name;
        QString text;
        bool polish, copyAll, clear;
    };
    const Case cases[] = {
        {"empty", QString(), false, false, false},
        {"only blanks", QStringLiteral(" \n "), false, true, true},
        {"words", QStringLiteral("ship it friday"), true, true, true},
    };
    for (const Case& c : cases) {
        session().setText(c.text);
        EXPECT_EQ(usable("polish"), c.polish) << c.name;
        EXPECT_EQ(usable("copyAll"), c.copyAll) << c.name;
        EXPECT_EQ(usable("clear"), c.clear) << c.name;
        EXPECT_TRUE(usable("dictate")) << c.name;
    }
    // While dictating, only Stop and Copy all can be used.
    session().setDictating(true);
    EXPECT_TRUE(usable("dictate"));
    EXPECT_FALSE(usable("polish"));
    EXPECT_TRUE(usable("copyAll"));
    EXPECT_FALSE(usable("clear"));
    session().setDictating(false);
}

TEST_F(BrainstormAccessibility, PressDoesWhatAClickDoes)
{
    session().setText(QStringLiteral("ok so the launch needs the landing page by thursday"));
    press("copyAll");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), session().text());

    model_->holdReplies(true);
    model_->queueAnswer(QStringLiteral("The landing page is due Thursday."));
    press("polish");
    EXPECT_TRUE(session().polishing());
    EXPECT_FALSE(usable("polish"));
    model_->releaseAll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session().polishing(); }, 3000));
    EXPECT_EQ(session().text(), QStringLiteral("The landing page is due Thursday."));

    press("clear");
    EXPECT_EQ(session().text(), QString());
}

// While a reply is awaited, Return in the message field neither sends nor
// drops what was typed: it waits in the field, and the window says so.
TEST_F(AssistantViews, AskAiSaysAMessageWaitsForTheReply)
{
    ChatWindowController& chat = assistant_->chatWindow();
    chat.openEmpty();
    auto* window = qobject_cast<QQuickWindow*>(chat.window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(chat.chat()->available());
    auto* field = window->findChild<QQuickItem*>(QStringLiteral("message"));
    auto* note = window->findChild<QQuickItem*>(QStringLiteral("waitNote"));
    ASSERT_TRUE(field && note);

    model_->holdReplies(true);
    model_->queueAnswer(QStringLiteral("Sure."));
    chat.chat()->setDraft(QStringLiteral("first"));
    chat.chat()->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.chat()->thinking(); }, 3000));
    EXPECT_FALSE(note->isVisible());

    // Typed into the field itself: on the shared test display another
    // test's window may take the window system's focus meanwhile.
    field->forceActiveFocus();
    const auto type = [field](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &release);
    };
    for (const char c : std::string("second"))
        type(Qt::Key_A + (c - 'a'), QString(QChar(c)));
    type(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(chat.chat()->draft(), QStringLiteral("second"));
    EXPECT_EQ(chat.chat()->messageCount(), 1);
    EXPECT_TRUE(note->isVisible());
    const QAccessibleInterface* read = QAccessible::queryAccessibleInterface(note);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Still answering — your message waits here until the reply is in."));

    model_->releaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.chat()->thinking(); }, 3000));
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(chat.chat()->canSend());
}
