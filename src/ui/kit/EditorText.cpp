#include "ui/kit/EditorText.h"

#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

void EditorText::replaceAll(QQuickTextDocument* document, const QString& text)
{
    if (!document || !document->textDocument())
        return;
    QTextCursor cursor(document->textDocument());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(text);
    cursor.endEditBlock();
}
