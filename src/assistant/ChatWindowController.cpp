#include "assistant/ChatWindowController.h"

#include "assistant/AssistantWindowFactory.h"

ChatWindowController::ChatWindowController(QObject* parent)
    : QObject(parent)
{
}

void ChatWindowController::ensureWindow()
{
    if (window_)
        return;
    window_ = AssistantWindowFactory::make(QStringLiteral("ChatWindow"), this);
    if (window_)
        AssistantWindowFactory::centre(window_);
}

void ChatWindowController::openEmpty()
{
    ensureWindow();
    if (chat_.messages().isEmpty())
        chat_.startEmpty();
    if (window_)
        AssistantWindowFactory::bringToFront(window_);
}

void ChatWindowController::openSeeded(const QString& instructionDisplay, const QString& modelPrompt,
    const QString& answer, bool selection)
{
    ensureWindow();
    chat_.startSeeded(instructionDisplay, modelPrompt, answer, selection);
    if (window_)
        AssistantWindowFactory::bringToFront(window_);
}

void ChatWindowController::newChat()
{
    chat_.startEmpty();
}

void ChatWindowController::dictate()
{
    if (onDictate)
        onDictate();
}

void ChatWindowController::closed()
{
    if (onClosed)
        onClosed();
}
