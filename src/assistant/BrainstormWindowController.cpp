#include "assistant/BrainstormWindowController.h"

#include "assistant/AssistantWindowFactory.h"

BrainstormWindowController::BrainstormWindowController(QObject* parent)
    : QObject(parent)
{
}

void BrainstormWindowController::ensureWindow()
{
    if (window_)
        return;
    window_ = AssistantWindowFactory::make(QStringLiteral("BrainstormWindow"), this);
    if (window_)
        AssistantWindowFactory::centre(window_);
}

void BrainstormWindowController::open()
{
    ensureWindow();
    if (window_)
        AssistantWindowFactory::bringToFront(window_);
}

void BrainstormWindowController::dictate()
{
    if (onDictate)
        onDictate();
}

void BrainstormWindowController::closed()
{
    if (onClosed)
        onClosed();
}
