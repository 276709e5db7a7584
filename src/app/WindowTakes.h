#pragma once

#include <QList>
#include <QString>

// Dictations into a window's text (Brainstorm's box, the chat's message)
// whose final words are still on their way. Each take's words go after the
// text the box held when it began (its base): what the user typed stays. A
// take begun before an earlier one's words came in starts from that take's
// live preview; the words, once in, take the preview's place in the later
// bases and in the box, so neither take loses anything.
class WindowTakes {
public:
    // A new take over the box's text; its id.
    quint64 begin(const QString& boxText);
    // What the take's words go after.
    QString base(quint64 id) const;
    // The take's recording ended with the box showing `shown`.
    void ended(quint64 id, const QString& shown);
    // The take ends without words (cancelled, or nothing recorded).
    void drop(quint64 id);
    // The take's final words came in while the box shows `box`: what the
    // box shows now.
    QString arrived(quint64 id, const QString& words, const QString& box);

    // The text with one space after it, unless it is empty or ends in a
    // space or a line break.
    static QString spaced(const QString& text);

private:
    struct Take {
        quint64 id = 0;
        QString base;
        QString shown;
    };
    QList<Take>::iterator find(quint64 id);

    QList<Take> takes_; // oldest first
    quint64 newest_ = 0;
};
