#include "ui/kit/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

void Pasteboard::copy(const QString& text) const
{
    QClipboard* board = QGuiApplication::clipboard();
    board->clear(QClipboard::Clipboard);
    board->setText(text, QClipboard::Clipboard);
}
