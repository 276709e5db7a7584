#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

class QTextDocument;

// Extra space between the lines of an editor's text, which TextEdit itself
// cannot add: `extra` pixels under every line of every paragraph of
// `document` (a TextEdit's textDocument), kept when the text is replaced.
class LineSpacing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(double extra READ extra WRITE setExtra NOTIFY extraChanged)

public:
    using QObject::QObject;

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);
    double extra() const { return extra_; }
    void setExtra(double extra);

Q_SIGNALS:
    void documentChanged();
    void extraChanged();

private:
    void apply();

    QPointer<QQuickTextDocument> document_;
    QPointer<QTextDocument> text_;
    QMetaObject::Connection changes_;
    double extra_ = 0;
    bool applying_ = false;
};
