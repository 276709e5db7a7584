#pragma once

#include "ui/screens/dictionary/DictionaryLists.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <optional>

class DictationModel;

// The Dictionary screen: the stored words in two groups (the user's own and
// those learned automatically) filtered by the search, the counts, the add
// row with teaching by voice, the word packs, import and export, and the
// teaching activity of the last days. The store is read afresh on reload();
// nothing here is kept beyond the screen.
class DictionaryScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(VocabTermList* ownWords READ ownWords CONSTANT)
    Q_PROPERTY(VocabTermList* learnedWords READ learnedWords CONSTANT)
    Q_PROPERTY(CorrectionList* recentCorrections READ recentCorrections CONSTANT)
    Q_PROPERTY(WordPackList* packs READ packs CONSTANT)

    Q_PROPERTY(int wordCount READ wordCount NOTIFY termsChanged)
    Q_PROPERTY(int autoCount READ autoCount NOTIFY termsChanged)
    Q_PROPERTY(int manualCount READ manualCount NOTIFY termsChanged)
    Q_PROPERTY(int correctionCount READ correctionCount NOTIFY correctionsChanged)
    Q_PROPERTY(QList<int> dayCounts READ dayCounts NOTIFY correctionsChanged)

    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY termsChanged)

    Q_PROPERTY(QString newTerm READ newTerm WRITE setNewTerm NOTIFY newTermChanged)
    Q_PROPERTY(QString newVariants READ newVariants WRITE setNewVariants NOTIFY newVariantsChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY newTermChanged)
    Q_PROPERTY(QString heardNote READ heardNote NOTIFY heardNoteChanged)
    Q_PROPERTY(QString addHint READ addHint NOTIFY addHintChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY addHintChanged)
    Q_PROPERTY(bool listeningBack READ listeningBack NOTIFY addHintChanged)

    Q_PROPERTY(QString importNote READ importNote NOTIFY importNoteChanged)
    Q_PROPERTY(bool importFailed READ importFailed NOTIFY importNoteChanged)
    // The Import or Export panel is open.
    Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY panelOpenChanged)
    Q_PROPERTY(QString openPack READ openPack WRITE setOpenPack NOTIFY openPackChanged)

public:
    explicit DictionaryScreenModel(QObject* parent = nullptr);
    ~DictionaryScreenModel() override;

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);
    VocabTermList* ownWords() { return &own_; }
    VocabTermList* learnedWords() { return &learned_; }
    CorrectionList* recentCorrections() { return &recent_; }
    WordPackList* packs() { return &packs_; }

    int wordCount() const { return int(terms_.size()); }
    int autoCount() const;
    int manualCount() const { return wordCount() - autoCount(); }
    int correctionCount() const { return int(corrections_.size()); }
    QList<int> dayCounts() const { return correctionsPerDay(14); }

    QString search() const { return search_; }
    void setSearch(const QString& v);
    int matchCount() const { return matchCount_; }

    QString newTerm() const { return draft_.term; }
    void setNewTerm(const QString& v);
    QString newVariants() const { return draft_.variants; }
    void setNewVariants(const QString& v);
    bool canAdd() const;
    QString heardNote() const { return heardNote_; }
    QString addHint() const;
    bool listening() const;
    bool listeningBack() const { return listeningBack_; }
    std::optional<QString> heard() const { return draft_.heard; }

    QString importNote() const { return importNote_; }
    bool importFailed() const { return importFailed_; }
    QString openPack() const { return openPack_; }
    void setOpenPack(const QString& v);

    // Tests fix the clock (epoch milliseconds) and the time zone.
    void setClock(std::function<double()> nowMs, const QTimeZone& zone);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void addTerm();
    Q_INVOKABLE void toggleListening();
    Q_INVOKABLE void remove(const QString& term);
    Q_INVOKABLE void setPack(const QString& id, bool on);
    // Open and save panels, then the file work below. They return at once,
    // the panel still open: the file is read or written once it is chosen.
    Q_INVOKABLE void importDictionary();
    Q_INVOKABLE void exportDictionary();
    bool panelOpen() const { return panel_ && panel_->isVisible(); }
    void importFile(const QString& path);
    // Writes the stored dictionary to `path`, atomically, and says where it
    // went (or why it did not) in the import note; false on failure.
    bool exportTo(const QString& path);

    // What an import left out and why; empty when it left out nothing.
    static QString skippedNote(const Vocabulary::ImportSkipped& skipped);

    // Corrections per calendar day, oldest first, the last value today.
    QList<int> correctionsPerDay(int days) const;

    // The terms that match a search: the query (spaces and tabs trimmed,
    // lower-cased) in the term or in a variant; all for an empty query.
    static QList<VocabTerm> filtered(const QList<VocabTerm>& terms, const QString& search);

Q_SIGNALS:
    void sessionChanged();
    void termsChanged();
    void correctionsChanged();
    void searchChanged();
    void newTermChanged();
    void newVariantsChanged();
    void heardNoteChanged();
    void addHintChanged();
    void importNoteChanged();
    void panelOpenChanged();
    void openPackChanged();
    // The spelling field should take the keyboard focus.
    void spellingFocusRequested();

private:
    // The words as the search shows them; `inPlace` keeps the rows that stay.
    void showTerms(bool inPlace);
    void setHeardNote(const QString& v);
    void recheckLength();
    void setListeningBack(bool v);
    // Shows the note of an import or export for `shownMs`, and says it to a
    // screen-reader user.
    void setImportNote(const QString& note, bool failed, int shownMs = 3000);
    void stopListening();
    void openPanel(bool saving, const QString& title, const QString& start, std::function<void(const QString&)> chosen);

    QPointer<DictationModel> session_;
    std::function<double()> nowMs_;
    QTimeZone zone_;
    QList<VocabTerm> terms_;
    QList<TrainingLog::EditCorrection> corrections_;
    VocabTermList own_;
    VocabTermList learned_;
    CorrectionList recent_;
    WordPackList packs_;
    QString search_;
    int matchCount_ = 0;
    // The word being added, typed or heard: one for the whole run, so the
    // screen, made anew each time it shows, finds it until it is added or
    // emptied.
    struct Draft {
        QString term;
        QString variants;
        std::optional<QString> heard;
    };
    static Draft& sharedDraft();
    Draft& draft_ = sharedDraft();
    QString heardNote_;
    bool lengthRefused_ = false; // heardNote_ says why a word was refused for length
    bool listeningBack_ = false;
    QString importNote_;
    bool importFailed_ = false;
    QTimer noteShown_;
    QString openPack_;
    QPointer<QFileDialog> panel_; // the open or save panel while it is open
};
