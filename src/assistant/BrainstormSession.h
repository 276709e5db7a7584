#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The Brainstorm window's text and flags, and its Polish: the whole text
// reorganised by the on-device model, in one request or, when long, in
// consecutive chunks. The application keeps the text on disk
// (BrainstormDraft). Main thread only; every assignment of a published
// member notifies.
class BrainstormSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool dictating READ dictating WRITE setDictating NOTIFY dictatingChanged)
    // From the end of a dictation until its final words are in the text.
    Q_PROPERTY(bool transcribing READ transcribing WRITE setTranscribing NOTIFY transcribingChanged)
    Q_PROPERTY(bool polishing READ polishing NOTIFY polishingChanged)
    // The chunk progress text of a chunked polish; undefined otherwise.
    Q_PROPERTY(QVariant progress READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    // What the last polish did when it did not change the text; empty
    // otherwise, and again once the text changes.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

    // What the window shows of the text.
    Q_PROPERTY(int wordCount READ wordCount NOTIFY textChanged)
    Q_PROPERTY(bool canPolish READ canPolish NOTIFY canPolishChanged)

public:
    static constexpr int singlePassLimit = 6500; // characters polished in one request
    static constexpr int chunkChars = 5500;      // largest chunk of a chunked polish
    static const QString unchangedNotice;
    static const QString failedNotice;

    explicit BrainstormSession(QObject* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool dictating() const { return dictating_; }
    void setDictating(bool dictating);
    bool transcribing() const { return transcribing_; }
    void setTranscribing(bool transcribing);
    bool polishing() const { return polishing_; }
    std::optional<QString> progress() const { return progress_; }
    bool available() const { return available_; }
    QString notice() const { return notice_; }

    // Runs of characters that are not white space.
    int wordCount() const;
    // The model is there, nothing else is running or still to come from a
    // dictation, and there is something to polish.
    bool canPolish() const;

    // Reorganises the text with the model. Does nothing for blank text,
    // while a polish runs or when the model is unavailable.
    QCoro::Task<> polish();
    // The Polish button: starts polish() and returns at once.
    Q_INVOKABLE void startPolish();

    // Cuts a text into chunks of at most `maxChars` characters along
    // paragraph and sentence boundaries, paragraphs joined by one blank line.
    static QStringList chunk(const QString& text, int maxChars);

Q_SIGNALS:
    void textChanged();
    void dictatingChanged();
    void transcribingChanged();
    void polishingChanged();
    void progressChanged();
    void availableChanged();
    void canPolishChanged();
    void noticeChanged();

private:
    static QStringList splitSentences(const QString& text, int maxChars);
    void setPolishing(bool polishing);
    void setProgress(const std::optional<QString>& progress);
    void setAvailable(bool available);
    void setNotice(const QString& notice);
    QVariant progressValue() const { return progress_ ? QVariant(*progress_) : QVariant(); }

    QString text_;
    bool dictating_ = false;
    bool transcribing_ = false;
    bool polishing_ = false;
    std::optional<QString> progress_;
    bool available_ = false;
    QString notice_;
};
