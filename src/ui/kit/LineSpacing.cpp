#include "ui/kit/LineSpacing.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

void LineSpacing::setDocument(QQuickTextDocument* document)
{
    if (document_ == document)
        return;
    disconnect(changes_);
    document_ = document;
    text_ = document ? document->textDocument() : nullptr;
    if (text_) {
        // New text comes in paragraphs of the default format.
        changes_ = connect(text_, &QTextDocument::contentsChange, this, [this](int, int, int added) {
            if (added > 0)
                apply();
        });
    }
    apply();
    Q_EMIT documentChanged();
}

void LineSpacing::setExtra(double extra)
{
    if (extra_ == extra)
        return;
    extra_ = extra;
    apply();
    Q_EMIT extraChanged();
}

void LineSpacing::apply()
{
    if (!text_ || applying_)
        return;
    // Only paragraphs that lack it: setting a format is itself a change.
    bool needed = false;
    for (QTextBlock b = text_->begin(); b.isValid() && !needed; b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        needed = f.lineHeightType() != QTextBlockFormat::LineDistanceHeight || f.lineHeight() != extra_;
    }
    if (!needed)
        return;
    applying_ = true;
    QTextBlockFormat format;
    format.setLineHeight(extra_, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(text_);
    cursor.select(QTextCursor::Document);
    cursor.beginEditBlock();
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
    applying_ = false;
}
