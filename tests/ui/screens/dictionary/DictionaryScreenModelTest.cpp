// The Dictionary screen: adding typed and taught words, search over terms and
// variants, the corrections per day, import and export, and the term editor,
// which says so when the store does not take a change.
#include "app/A11yAnnounce.h"
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "storage/Config.h"
#include "ui/screens/dictionary/DictionaryScreenModel.h"
#include "ui/screens/dictionary/TermEditor.h"
#include "vocabulary/TrainingLog.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/WordPacks.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QTimeZone zone(QByteArrayLiteral("America/New_York"));
// Friday 2026-03-13, 10:00 in New York.
const double nowMs = double(QDateTime(QDate(2026, 3, 13), QTime(10, 0), zone).toMSecsSinceEpoch());

QStringList termsOf(const QAbstractListModel& list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out.append(list.data(list.index(r), VocabTermList::TermRole).toString());
    return out;
}

std::optional<VocabTerm> find(const QList<VocabTerm>& list, const QString& term)
{
    for (const VocabTerm& t : list) {
        if (t.term == term)
            return t;
    }
    return std::nullopt;
}

class DictionaryScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearDataFolder();
        Vocabulary::save({
            {"Kubernetes", {"cooper netties"}, "manual", nowMs - 3 * 86400000.0, 4},
            {"Anika", {"an ika", "annika"}, "auto", nowMs - 3600000.0, 0},
            {"Terraform", {}, "manual", 0, 0},
        });
        model = std::make_unique<DictationModel>(fakes.services());
        drainEvents();
        screen.setClock([] { return nowMs; }, zone);
        screen.setSession(model.get());
        screen.reload();
    }

    FakeSession fakes;
    std::unique_ptr<DictationModel> model;
    DictionaryScreenModel screen;
};

} // namespace

TEST_F(DictionaryScreen, GroupsCountsAndSearch)
{
    QAbstractItemModelTester own(screen.ownWords(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester learned(screen.learnedWords(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(screen.wordCount(), 3);
    EXPECT_EQ(screen.autoCount(), 1);
    EXPECT_EQ(screen.manualCount(), 2);
    EXPECT_EQ(termsOf(*screen.ownWords()), QStringList({"Kubernetes", "Terraform"}));
    EXPECT_EQ(termsOf(*screen.learnedWords()), QStringList({"Anika"}));

    const QAbstractListModel& ownList = *screen.ownWords();
    EXPECT_EQ(ownList.data(ownList.index(0), VocabTermList::ProvenanceRole).toString(), "Added 3 days ago \u00b7 used 4\u00d7");
    EXPECT_EQ(ownList.data(ownList.index(1), VocabTermList::ProvenanceRole).toString(), "");
    const QAbstractListModel& autoList = *screen.learnedWords();
    EXPECT_EQ(autoList.data(autoList.index(0), VocabTermList::ProvenanceRole).toString(), "Learned 1 hr. ago");
    EXPECT_EQ(autoList.data(autoList.index(0), VocabTermList::VariantsRole).toString(), "an ika, annika");

    const struct {
        QString search;
        QStringList own;
        QStringList learned;
    } cases[] = {
        {" Kub ", {"Kubernetes"}, {}},
        {"NETT", {"Kubernetes"}, {}},   // a variant matches
        {"annika", {}, {"Anika"}},
        {"zzz", {}, {}},
        {"", {"Kubernetes", "Terraform"}, {"Anika"}},
    };
    for (const auto& c : cases) {
        screen.setSearch(c.search);
        EXPECT_EQ(termsOf(*screen.ownWords()), c.own) << c.search.toStdString();
        EXPECT_EQ(termsOf(*screen.learnedWords()), c.learned) << c.search.toStdString();
        EXPECT_EQ(screen.matchCount(), c.own.size() + c.learned.size());
        EXPECT_EQ(screen.wordCount(), 3);
    }
}

TEST_F(DictionaryScreen, AddsTypedWordsWithCleanVariants)
{
    screen.setNewTerm("  Foo\t");
    screen.setNewVariants(" foo, ,  Fu ,,");
    ASSERT_TRUE(screen.canAdd());
    screen.addTerm();
    const auto foo = find(Vocabulary::load(), "Foo");
    ASSERT_TRUE(foo);
    EXPECT_EQ(foo->variants, QStringList({"Fu"}));
    EXPECT_EQ(foo->source, "manual");
    EXPECT_EQ(screen.heardNote(), "Added \u201cFoo\u201d \u2713");
    EXPECT_TRUE(screen.newTerm().isEmpty());
    EXPECT_TRUE(screen.newVariants().isEmpty());
    EXPECT_EQ(screen.wordCount(), 4);

    screen.setNewTerm("  \t");
    EXPECT_FALSE(screen.canAdd());
    screen.addTerm();
    EXPECT_EQ(Vocabulary::load().size(), 4);

    screen.remove("foo");
    EXPECT_EQ(screen.wordCount(), 3);

    // A word or sounds-like spelling the dictionary would not keep (over
    // 200 characters, so it could not be imported again) is refused with
    // the reason, and what was typed stays.
    const QString tooLong(250, u'k');
    for (const auto& [term, variants, says] :
         {std::tuple {tooLong, QString(), "A word can be at most 200 characters long."},
          std::tuple {QStringLiteral("Kay"), QStringLiteral("kay, ") + tooLong,
                      "A sounds-like spelling can be at most 200 characters long."}}) {
        screen.setNewTerm(term);
        screen.setNewVariants(variants);
        screen.addTerm();
        EXPECT_EQ(screen.heardNote(), QString::fromUtf8(says));
        EXPECT_EQ(screen.newTerm(), term);
        EXPECT_EQ(Vocabulary::load().size(), 3);
    }
    // The reason goes once the fields no longer hold a word too long.
    screen.setNewTerm(tooLong);
    EXPECT_EQ(screen.heardNote(), "A word can be at most 200 characters long.");
    screen.setNewVariants({});
    screen.setNewTerm({});
    EXPECT_TRUE(screen.heardNote().isEmpty()) << screen.heardNote().toStdString();
}

// Deleting, adding or editing a word changes its row and leaves the others
// (and the views' delegates for them) in place: a long list does not jump.
TEST_F(DictionaryScreen, StoreChangesKeepTheOtherRows)
{
    QList<VocabTerm> many;
    for (int i = 0; i < 40; ++i)
        many.append({QStringLiteral("Word%1").arg(i), {}, "manual", nowMs - 60000.0, 0});
    Vocabulary::save(many);
    screen.reload();
    VocabTermList& own = *screen.ownWords();
    QAbstractItemModelTester tester(&own, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&own, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&own, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&own, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&own, &QAbstractItemModel::dataChanged);
    const auto rowsChanged = [&] {
        QList<int> rows;
        for (const QList<QVariant>& args : changed) {
            const QList<int> roles = args[2].value<QList<int>>();
            if (roles != QList<int> {VocabTermList::ProvenanceRole})
                rows.append(args[0].toModelIndex().row());
        }
        changed.clear();
        return rows;
    };

    screen.remove("word30");
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 30);
    EXPECT_EQ(own.count(), 39);

    TermEditor editor;
    editor.setOriginal("Word35");
    editor.setTerm("Word 35");
    editor.setVariants("word thirty-five");
    ASSERT_TRUE(editor.save());
    screen.reload();
    EXPECT_EQ(rowsChanged(), QList<int> {34});
    EXPECT_EQ(own.data(own.index(34), VocabTermList::TermRole).toString(), "Word 35");
    EXPECT_EQ(own.data(own.index(34), VocabTermList::VariantsRole).toString(), "word thirty-five");

    screen.setNewTerm("Word40");
    screen.addTerm();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 39);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_TRUE(rowsChanged().isEmpty());
}

TEST_F(DictionaryScreen, TeachesAWordHeardByVoice)
{
    fakes.engine->text = QStringLiteral("Sequel light.");
    screen.toggleListening();
    EXPECT_TRUE(screen.listening());
    EXPECT_EQ(screen.addHint(), "Listening\u2026 say the word once, then tap to stop.");
    fakes.engine->gate.closed = true; // the transcription waits
    screen.toggleListening();
    EXPECT_TRUE(screen.listeningBack());
    EXPECT_EQ(screen.addHint(), "Listening back\u2026");
    fakes.engine->gate.open();
    drainEvents();
    EXPECT_FALSE(screen.listeningBack());
    ASSERT_TRUE(screen.heard());
    const QString heard = *screen.heard();
    EXPECT_EQ(screen.newVariants(), heard);
    EXPECT_TRUE(screen.heardNote().startsWith("Heard \u201c")) << screen.heardNote().toStdString();

    screen.setNewTerm("SQLite");
    screen.addTerm();
    EXPECT_EQ(screen.heardNote(), QStringLiteral("Learned \u201c%1\u201d \u2192 \u201cSQLite\u201d \u2713").arg(heard));
    const auto taught = find(Vocabulary::load(), "SQLite");
    ASSERT_TRUE(taught);
    EXPECT_EQ(taught->variants, QStringList({heard}));
    EXPECT_FALSE(screen.heard());
}

TEST_F(DictionaryScreen, SaysWhenTheMicIsBusyOrNothingWasHeard)
{
    fakes.recorder->startSucceeds = false;
    screen.toggleListening();
    EXPECT_EQ(screen.heardNote(), "Mic busy \u2014 finish your current dictation first.");

    fakes.recorder->startSucceeds = true;
    fakes.engine->text = QStringLiteral("...");
    screen.toggleListening();
    screen.toggleListening();
    drainEvents();
    EXPECT_EQ(screen.heardNote(), "No speech heard \u2014 tap the mic and try again.");
    EXPECT_FALSE(screen.heard());
}

TEST_F(DictionaryScreen, CountsCorrectionsPerDay)
{
    const double day = 86400000.0;
    const double midnight = double(QDateTime(QDate(2026, 3, 13), QTime(0, 0), zone).toMSecsSinceEpoch());
    // Calendar days, across the change to summer time on March 8.
    const double firstDay = double(QDateTime(QDate(2026, 2, 28), QTime(0, 0, 1), zone).toMSecsSinceEpoch());
    const double dayBefore = double(QDateTime(QDate(2026, 2, 27), QTime(23, 59), zone).toMSecsSinceEpoch());
    TrainingLog::writeCorrection("1", nowMs - 60000, "", "a", "b", false);         // today
    TrainingLog::writeCorrection("2", midnight - 1000, "", "a", "b", false);       // yesterday, 23:59:59
    TrainingLog::writeCorrection("3", midnight - 1000, "", "c", "d", false);
    TrainingLog::writeCorrection("4", firstDay, "", "e", "f", false);            // 13 days ago
    TrainingLog::writeCorrection("5", dayBefore, "", "g", "h", false);           // too old
    TrainingLog::writeCorrection("6", nowMs + day, "", "i", "j", false);          // tomorrow
    TrainingLog::writeCorrection("7", 0, "", "k", "l", false);                    // no date
    screen.reload();
    QList<int> expected(14, 0);
    expected[13] = 1;
    expected[12] = 2;
    expected[0] = 1;
    EXPECT_EQ(screen.correctionsPerDay(14), expected);
    EXPECT_EQ(screen.correctionCount(), 7);
    EXPECT_EQ(screen.recentCorrections()->count(), 6);
}

TEST_F(DictionaryScreen, ExportThenImportRoundTrips)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("vocelle-dictionary.json");
    ASSERT_TRUE(screen.exportTo(file));
    const QList<VocabTerm> before = Vocabulary::load();

    Vocabulary::save({});
    screen.importFile(file);
    EXPECT_EQ(screen.importNote(), "Imported 3 words.");
    EXPECT_FALSE(screen.importFailed());
    const QList<VocabTerm> after = Vocabulary::load();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].term, before[i].term);
        EXPECT_EQ(after[i].variants, before[i].variants);
        EXPECT_EQ(after[i].source, before[i].source);
    }
    screen.importFile(file);
    EXPECT_EQ(screen.importNote(), "Nothing new to import.");

    Vocabulary::remove("Anika");
    screen.importFile(file);
    EXPECT_EQ(screen.importNote(), "Imported 1 word.");
}

// Export says where the file went (the home folder as "~"), or why it
// could not; the note of an import or export is said to a screen reader
// too. The folder the user chose keeps its own permissions.
TEST_F(DictionaryScreen, ExportAndImportSayWhatTheyDid)
{
    const auto spoken = [] {
        QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(A11yAnnounce::lastNotice());
        return notice ? notice->text(QAccessible::Name) : QString();
    };
    const QString shared = QDir::home().filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    const QFileDevice::Permissions before = QFileInfo(shared).permissions();

    ASSERT_TRUE(screen.exportTo(shared + QStringLiteral("/words.json")));
    EXPECT_EQ(screen.importNote(), "Exported 3 words to ~/shared/words.json.");
    EXPECT_FALSE(screen.importFailed());
    EXPECT_EQ(spoken(), screen.importNote());
    EXPECT_EQ(QFileInfo(shared).permissions(), before) << "the chosen folder was made private";

    EXPECT_FALSE(screen.exportTo(QDir::home().filePath(QStringLiteral("missing/words.json"))));
    EXPECT_TRUE(screen.importFailed());
    EXPECT_TRUE(screen.importNote().startsWith("Couldn't export to ~/missing/words.json: ")) << screen.importNote().toStdString();
    EXPECT_EQ(spoken(), screen.importNote());

    screen.importFile(shared + QStringLiteral("/words.json"));
    EXPECT_EQ(screen.importNote(), "Nothing new to import.");
    EXPECT_EQ(spoken(), "Nothing new to import.");
}

// Import and Export show their panel and return, as a screen reader's press
// must; the file is written or read once the user picks it. While a panel is
// open the screen says so, and the window keeps it.
TEST_F(DictionaryScreen, PanelsReturnAtOnceAndActOnTheChosenFile)
{
    QSignalSpy opened(&screen, &DictionaryScreenModel::panelOpenChanged);
    const auto panels = [] {
        QList<QFileDialog*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                out << d;
        return out;
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("words.json");

    screen.exportDictionary();
    screen.exportDictionary(); // a second press finds the panel open
    ASSERT_EQ(panels().size(), 1);
    EXPECT_TRUE(screen.panelOpen());
    EXPECT_GE(opened.size(), 1);
    QFileDialog* save = panels().first();
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(QFile::exists(file));
    save->selectFile(file);
    opened.clear();
    QMetaObject::invokeMethod(save, "accept");
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(panels().isEmpty());
    EXPECT_FALSE(screen.panelOpen());
    EXPECT_EQ(opened.size(), 1);

    Vocabulary::save({});
    screen.importDictionary();
    ASSERT_EQ(panels().size(), 1);
    QFileDialog* open = panels().first();
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    open->selectFile(file);
    QMetaObject::invokeMethod(open, "accept");
    EXPECT_EQ(screen.importNote(), "Imported 3 words.");

    // Cancelled, nothing is read.
    Vocabulary::save({});
    screen.importDictionary();
    ASSERT_EQ(panels().size(), 1);
    EXPECT_TRUE(screen.panelOpen());
    panels().first()->reject();
    EXPECT_TRUE(panels().isEmpty());
    EXPECT_FALSE(screen.panelOpen());
    EXPECT_TRUE(Vocabulary::load().isEmpty());
}

// An export holding an entry the import cannot take (a long phrase, put in
// by hand or by an older version) still comes back: the rest is imported and
// the note says what was left out.
TEST_F(DictionaryScreen, ImportTakesTheUsableEntriesAndSaysWhatItSkipped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("vocelle-dictionary.json");
    ASSERT_TRUE(screen.exportTo(file));
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadWrite));
    QJsonArray entries = QJsonDocument::fromJson(exported.readAll()).array();
    ASSERT_EQ(entries.size(), 3);
    entries.append(QJsonObject {{"term", QString(240, u'w')}, {"variants", QJsonArray {"long"}}, {"source", "auto"}});
    exported.resize(0);
    exported.write(QJsonDocument(entries).toJson());
    exported.close();
    Vocabulary::save({});
    screen.importFile(file);
    EXPECT_EQ(screen.importNote(), "Imported 3 words. Skipped 1 entry with a word longer than 200 characters.");
    EXPECT_FALSE(screen.importFailed());
    EXPECT_EQ(screen.wordCount(), 3);
    screen.importFile(file);
    EXPECT_EQ(screen.importNote(), "Nothing new to import. Skipped 1 entry with a word longer than 200 characters.");

    const struct {
        Vocabulary::ImportSkipped skipped;
        QString note;
    } notes[] = {
        {{}, ""},
        {{0, 2, 0, 0, 0}, "Skipped 2 entries with an empty word."},
        {{1, 1, 0, 1, 1}, "Skipped 4 entries: 1 with an empty word, 1 with a sounds-like spelling longer than 200 "
                          "characters, 1 with more than 100 sounds-like spellings, 1 without a word."},
    };
    for (const auto& c : notes)
        EXPECT_EQ(DictionaryScreenModel::skippedNote(c.skipped), c.note);

    const QString blank = dir.filePath("blank.json");
    QFile f(blank);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"([{"term": " "}])");
    f.close();
    screen.importFile(blank);
    EXPECT_EQ(screen.importNote(), "Nothing new to import. Skipped 1 entry with an empty word.");
    EXPECT_TRUE(screen.importFailed());
}

TEST_F(DictionaryScreen, ImportRefusesWhatIsNoDictionary)
{
    QTemporaryDir dir;
    const QString big = dir.filePath("big.json");
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(Vocabulary::maxImportBytes + 10, ' '));
    f.close();
    screen.importFile(big);
    EXPECT_TRUE(screen.importFailed());
    EXPECT_EQ(screen.importNote(), "That file is too large to be a dictionary export (over 4 MB).");

    const QString notes = dir.filePath("notes.json");
    QFile n(notes);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("{\"not\": \"a list\"}");
    n.close();
    screen.importFile(notes);
    EXPECT_TRUE(screen.importFailed());
    EXPECT_EQ(screen.importNote(), "Nothing to import: the file is not a dictionary export.");
    EXPECT_EQ(Vocabulary::load().size(), 3);
}

TEST_F(DictionaryScreen, PackSwitchWritesTheSetting)
{
    ASSERT_FALSE(WordPacks::all().isEmpty());
    const QString id = WordPacks::all().first().id;
    QAbstractItemModelTester packs(screen.packs(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    screen.setPack(id, true);
    EXPECT_TRUE(model->config().wordPacks.contains(id));
    EXPECT_TRUE(screen.packs()->data(screen.packs()->index(0), WordPackList::OnRole).toBool());
    screen.setPack(id, false);
    EXPECT_FALSE(model->config().wordPacks.contains(id));
    EXPECT_EQ(Vocabulary::load().size(), 3) << "a pack never adds to the user's list";
}

TEST(TermEditor, SplitsTheVariantsLine)
{
    EXPECT_EQ(TermEditor::pieces("a,, b , ,c"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(TermEditor::pieces(""), QStringList());
    EXPECT_EQ(TermEditor::pieces("x, x"), QStringList({"x", "x"}));
}

TEST_F(DictionaryScreen, TermEditorSavesOrSaysWhyNot)
{
    TermEditor editor;
    editor.setOriginal("Terraform");
    editor.setTerm("terraform");
    editor.setVariants("terra form, terraform");
    ASSERT_TRUE(editor.save());
    const auto t = find(Vocabulary::load(), "terraform");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->variants, QStringList({"terra form", "terraform"}));
    EXPECT_GT(t->addedAt, 0) << "an entry without a date is stamped";
    EXPECT_EQ(t->source, "manual");

    TermEditor clash;
    clash.setOriginal("terraform");
    clash.setTerm("KUBERNETES");
    EXPECT_FALSE(clash.save());
    EXPECT_TRUE(clash.problem().contains("Kubernetes")) << clash.problem().toStdString();
    EXPECT_TRUE(find(Vocabulary::load(), "terraform"));

    TermEditor gone;
    gone.setOriginal("Anika");
    gone.setTerm("Annika");
    Vocabulary::remove("Anika");
    EXPECT_FALSE(gone.save());
    EXPECT_FALSE(gone.problem().isEmpty());
    EXPECT_FALSE(find(Vocabulary::load(), "Annika"));

    TermEditor tooLong;
    tooLong.setOriginal("Kubernetes");
    tooLong.setTerm(QString(250, u'k'));
    EXPECT_FALSE(tooLong.save());
    EXPECT_EQ(tooLong.problem(), "A word can be at most 200 characters long.");
    EXPECT_TRUE(find(Vocabulary::load(), "Kubernetes"));
    tooLong.setTerm("Kubernetes");
    tooLong.setVariants("kay, " + QString(250, u'k'));
    EXPECT_FALSE(tooLong.save());
    tooLong.setVariants({});
    EXPECT_TRUE(tooLong.problem().isEmpty()) << "the refusal stays after the field is emptied";

    TermEditor blank;
    blank.setOriginal("Kubernetes");
    blank.setTerm(" \t ");
    EXPECT_FALSE(blank.canSave());
    EXPECT_FALSE(blank.save());
}
