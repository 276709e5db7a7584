#include "ui/screens/dictionary/DictionaryScreenModel.h"

#include "app/A11yAnnounce.h"
#include "app/DictationModel.h"
#include "text/TextUtil.h"
#include "ui/screens/dictionary/TermEditor.h"
#include "vocabulary/WordPacks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QPointer>
#include <QSaveFile>

namespace {

QString spacesTrimmed(const QString& text)
{
    return TextUtil::trimmed(text, TextUtil::isSpaceOrTab);
}

bool isAuto(const VocabTerm& t)
{
    return t.source == QLatin1String("auto");
}

const QString check = QStringLiteral("\u2713");

// A path as a note shows it: the home folder as "~".
QString shownPath(const QString& path)
{
    const QString home = QDir::homePath();
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace

DictionaryScreenModel::DictionaryScreenModel(QObject* parent)
    : QObject(parent)
    , nowMs_([] { return double(QDateTime::currentMSecsSinceEpoch()); })
    , zone_(QTimeZone::systemTimeZone())
    , own_(false, this)
    , learned_(true, this)
    , recent_(this)
    , packs_(this)
{
    noteShown_.setSingleShot(true);
    connect(&noteShown_, &QTimer::timeout, this, [this] { setImportNote({}, false); });
}

void DictionaryScreenModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_) {
        connect(session_, &DictationModel::sessionChanged, this, &DictionaryScreenModel::addHintChanged);
        connect(session_, &DictationModel::configChanged, this,
            [this] { packs_.setEnabled(session_->config().wordPacks); });
        packs_.setEnabled(session_->config().wordPacks);
    }
    Q_EMIT sessionChanged();
    Q_EMIT addHintChanged();
}

void DictionaryScreenModel::setClock(std::function<double()> nowMs, const QTimeZone& zone)
{
    nowMs_ = std::move(nowMs);
    zone_ = zone;
}

int DictionaryScreenModel::autoCount() const
{
    return int(std::count_if(terms_.cbegin(), terms_.cend(), isAuto));
}

QList<VocabTerm> DictionaryScreenModel::filtered(const QList<VocabTerm>& terms, const QString& search)
{
    const QString query = TextUtil::toLower(spacesTrimmed(search));
    if (query.isEmpty())
        return terms;
    QList<VocabTerm> out;
    for (const VocabTerm& t : terms) {
        bool match = TextUtil::toLower(t.term).contains(query);
        for (qsizetype i = 0; !match && i < t.variants.size(); ++i)
            match = TextUtil::toLower(t.variants[i]).contains(query);
        if (match)
            out.append(t);
    }
    return out;
}

void DictionaryScreenModel::showTerms(bool inPlace)
{
    const QList<VocabTerm> shown = filtered(terms_, search_);
    QList<VocabTerm> own;
    QList<VocabTerm> learned;
    for (const VocabTerm& t : shown)
        (isAuto(t) ? learned : own).append(t);
    const double now = nowMs_();
    own_.setTerms(own, now, inPlace);
    learned_.setTerms(learned, now, inPlace);
    matchCount_ = int(shown.size());
    Q_EMIT termsChanged();
}

void DictionaryScreenModel::reload()
{
    terms_ = Vocabulary::load();
    corrections_ = TrainingLog::corrections();
    // A word deleted, added or edited far down a long list leaves the view
    // where it was.
    showTerms(true);
    recent_.setCorrections(corrections_.mid(0, 6), nowMs_());
    Q_EMIT correctionsChanged();
}

void DictionaryScreenModel::setSearch(const QString& v)
{
    if (v == search_)
        return;
    search_ = v;
    Q_EMIT searchChanged();
    showTerms(false);
}

DictionaryScreenModel::Draft& DictionaryScreenModel::sharedDraft()
{
    static Draft one;
    return one;
}

void DictionaryScreenModel::setNewTerm(const QString& v)
{
    if (v == draft_.term)
        return;
    draft_.term = v;
    Q_EMIT newTermChanged();
    recheckLength();
}

void DictionaryScreenModel::setNewVariants(const QString& v)
{
    if (v == draft_.variants)
        return;
    draft_.variants = v;
    Q_EMIT newVariantsChanged();
    recheckLength();
}

bool DictionaryScreenModel::canAdd() const
{
    return !spacesTrimmed(draft_.term).isEmpty();
}

void DictionaryScreenModel::setHeardNote(const QString& v)
{
    lengthRefused_ = false;
    heardNote_ = v;
    Q_EMIT heardNoteChanged();
    Q_EMIT addHintChanged();
}

void DictionaryScreenModel::recheckLength()
{
    // A refusal for length stands only while the fields still hold a word too long.
    if (!lengthRefused_)
        return;
    const QString why = TermEditor::lengthProblem(spacesTrimmed(draft_.term), TermEditor::pieces(draft_.variants));
    if (why != heardNote_)
        setHeardNote(why);
    lengthRefused_ = !why.isEmpty();
}

void DictionaryScreenModel::setListeningBack(bool v)
{
    listeningBack_ = v;
    Q_EMIT addHintChanged();
}

bool DictionaryScreenModel::listening() const
{
    return session_ && session_->session() == DictationModel::SessionKind::training;
}

QString DictionaryScreenModel::addHint() const
{
    if (!heardNote_.isEmpty())
        return heardNote_;
    if (listening())
        return tr("Listening\u2026 say the word once, then tap to stop.");
    if (listeningBack_)
        return tr("Listening back\u2026");
    return tr("Type a word, or tap the mic, say it, and then type how it should be spelled.");
}

void DictionaryScreenModel::addTerm()
{
    const QString term = spacesTrimmed(draft_.term);
    if (term.isEmpty())
        return;
    // What the dictionary would not keep is said, and the fields keep it.
    if (const QString why = TermEditor::lengthProblem(term, TermEditor::pieces(draft_.variants)); !why.isEmpty()) {
        setHeardNote(why);
        lengthRefused_ = true;
        return;
    }
    QString note;
    if (draft_.heard && spacesTrimmed(draft_.variants) == *draft_.heard) {
        const Vocabulary::TeachOutcome outcome = Vocabulary::teach(*draft_.heard, term);
        switch (outcome.kind) {
        case Vocabulary::TeachOutcome::Kind::learned:
            note = tr("Learned \u201c%1\u201d \u2192 \u201c%2\u201d \u2713").arg(outcome.variant, outcome.term);
            break;
        case Vocabulary::TeachOutcome::Kind::alreadyAccurate:
            note = tr("\u201c%1\u201d was heard right \u2014 saved without a mis-hearing \u2713").arg(outcome.term);
            break;
        case Vocabulary::TeachOutcome::Kind::nothingHeard:
        case Vocabulary::TeachOutcome::Kind::needsSpelling:
            return;
        }
    } else {
        QStringList variants;
        const QString lowered = TextUtil::toLower(term);
        for (const QString& piece : draft_.variants.split(u',', Qt::SkipEmptyParts)) {
            const QString v = spacesTrimmed(piece);
            if (!v.isEmpty() && TextUtil::toLower(v) != lowered)
                variants.append(v);
        }
        Vocabulary::add(term, variants, QStringLiteral("manual"));
        note = tr("Added \u201c%1\u201d \u2713").arg(term);
    }
    setHeardNote(note);
    draft_.heard.reset();
    setNewTerm({});
    setNewVariants({});
    reload();
    QTimer::singleShot(4000, this, [this] {
        if (heardNote_.contains(check))
            setHeardNote({});
    });
}

void DictionaryScreenModel::toggleListening()
{
    if (listeningBack_ || !session_)
        return;
    if (!listening()) {
        setHeardNote({});
        if (!session_->trainStart(this))
            setHeardNote(tr("Mic busy \u2014 finish your current dictation first."));
        Q_EMIT addHintChanged();
        return;
    }
    stopListening();
}

void DictionaryScreenModel::stopListening()
{
    setListeningBack(true);
    [](QPointer<DictionaryScreenModel> self, QPointer<DictationModel> session) -> QCoro::Task<> {
        QCoro::Task<QString> stopping = session->trainStop();
        const QString text = co_await std::move(stopping);
        if (!self)
            co_return;
        const QString spoken = Vocabulary::spokenForm(text);
        self->setListeningBack(false);
        if (spoken.isEmpty()) {
            self->setHeardNote(tr("No speech heard \u2014 tap the mic and try again."));
            co_return;
        }
        self->draft_.heard = spoken;
        self->setNewVariants(spoken);
        self->setHeardNote(
            tr("Heard \u201c%1\u201d. Now type how it should be spelled and press Return.").arg(spoken));
        Q_EMIT self->spellingFocusRequested();
    }(QPointer<DictionaryScreenModel>(this), session_);
}

void DictionaryScreenModel::remove(const QString& term)
{
    Vocabulary::remove(term);
    reload();
}

void DictionaryScreenModel::setPack(const QString& id, bool on)
{
    if (!session_)
        return;
    const QStringList next = WordPacks::toggled(id, on, session_->config().wordPacks);
    session_->update(QStringLiteral("wordPacks"), QJsonValue(QJsonArray::fromStringList(next)));
}

void DictionaryScreenModel::setOpenPack(const QString& v)
{
    if (v == openPack_)
        return;
    openPack_ = v;
    Q_EMIT openPackChanged();
}

void DictionaryScreenModel::setImportNote(const QString& note, bool failed, int shownMs)
{
    importNote_ = note;
    importFailed_ = failed;
    Q_EMIT importNoteChanged();
    if (note.isEmpty())
        return;
    A11yAnnounce::say(note, false);
    noteShown_.start(shownMs);
}

QString DictionaryScreenModel::skippedNote(const Vocabulary::ImportSkipped& skipped)
{
    const int total = skipped.total();
    if (total == 0)
        return {};
    const std::pair<int, QString> reasons[] = {
        {skipped.emptyTerm, tr("with an empty word")},
        {skipped.longTerm, tr("with a word longer than %1 characters").arg(Vocabulary::maxTermLength)},
        {skipped.longVariant, tr("with a sounds-like spelling longer than %1 characters").arg(Vocabulary::maxTermLength)},
        {skipped.manyVariants, tr("with more than %1 sounds-like spellings").arg(Vocabulary::maxVariantsPerTerm)},
        {skipped.noTerm, tr("without a word")},
    };
    QStringList parts;
    QString only;
    for (const auto& [count, why] : reasons) {
        if (count > 0) {
            parts.append(QStringLiteral("%1 %2").arg(count).arg(why));
            only = why;
        }
    }
    const QString entries = total == 1 ? tr("Skipped 1 entry") : tr("Skipped %1 entries").arg(total);
    if (parts.size() == 1)
        return entries + u' ' + only + u'.';
    return entries + QStringLiteral(": ") + parts.join(QStringLiteral(", ")) + u'.';
}

void DictionaryScreenModel::openPanel(bool saving, const QString& title, const QString& start,
    std::function<void(const QString&)> chosen)
{
    if (panel_ && panel_->isVisible()) {
        panel_->raise();
        panel_->activateWindow();
        return;
    }
    // Shown, not run: a press that waited for the panel to close would keep
    // a screen reader's action unanswered all that time.
    auto* panel = new QFileDialog(nullptr, title, start, tr("JSON files (*.json)"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    panel->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    panel->setWindowModality(Qt::ApplicationModal);
    connect(panel, &QFileDialog::fileSelected, this, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    connect(panel, &QDialog::finished, this, &DictionaryScreenModel::panelOpenChanged);
    panel_ = panel;
    panel->show();
    Q_EMIT panelOpenChanged();
}

DictionaryScreenModel::~DictionaryScreenModel()
{
    if (panel_ && panel_->isVisible())
        panel_->close();
}

void DictionaryScreenModel::importDictionary()
{
    openPanel(false, tr("Import dictionary"), QDir::homePath(), [this](const QString& path) { importFile(path); });
}

void DictionaryScreenModel::importFile(const QString& path)
{
    QString error;
    const std::optional<QByteArray> bytes = Vocabulary::readImportFile(path, &error);
    Vocabulary::ImportResult result;
    if (bytes)
        result = Vocabulary::importChecked(*bytes);
    reload();
    if (!bytes || !result.changed) {
        // What was wrong with the file, rather than silence.
        setImportNote(bytes ? result.error : error, true);
    } else {
        const int n = *result.changed;
        QString note = n < 1 ? tr("Nothing new to import.")
            : n == 1         ? tr("Imported 1 word.")
                             : tr("Imported %1 words.").arg(n);
        const QString skipped = skippedNote(result.skipped);
        if (!skipped.isEmpty())
            note += u' ' + skipped;
        // A file of which nothing could be used warns.
        setImportNote(note, n < 1 && !skipped.isEmpty());
    }
}

void DictionaryScreenModel::exportDictionary()
{
    if (!Vocabulary::encode(Vocabulary::load()))
        return;
    openPanel(true, tr("Export dictionary"), QDir::home().filePath(QStringLiteral("vocelle-dictionary.json")),
        [this](const QString& path) { exportTo(path); });
}

bool DictionaryScreenModel::exportTo(const QString& path)
{
    const QList<VocabTerm> terms = Vocabulary::load();
    const std::optional<QByteArray> data = Vocabulary::encode(terms);
    // Written where the user chose, as it is: the folder keeps its own
    // permissions; the file, personal, is the user's alone.
    QSaveFile file(path);
    QString why;
    if (!data)
        why = tr("the dictionary could not be read");
    else if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
             || file.write(*data) != data->size() || !file.commit())
        why = file.errorString();
    // A path takes longer to read than a count.
    if (!why.isEmpty()) {
        setImportNote(tr("Couldn't export to %1: %2.").arg(shownPath(path), why), true, 8000);
        return false;
    }
    setImportNote((terms.size() == 1 ? tr("Exported 1 word to %1.") : tr("Exported %1 words to %2.").arg(terms.size()))
                      .arg(shownPath(path)),
                  false, 8000);
    return true;
}

QList<int> DictionaryScreenModel::correctionsPerDay(int days) const
{
    QList<int> counts(qMax(days, 0), 0);
    if (days <= 0)
        return counts;
    const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(nowMs_()), zone_).date();
    for (const TrainingLog::EditCorrection& c : corrections_) {
        if (!(c.at > 0))
            continue;
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(c.at), zone_).date();
        const qint64 d = day.daysTo(today);
        if (d >= 0 && d < days)
            ++counts[days - 1 - int(d)];
    }
    return counts;
}
