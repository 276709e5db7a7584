#include "ui/settings/CleanupStylesSheetModel.h"

#include "app/DictationModel.h"
#include "platform/PlatformWording.h"
#include "llm/ModelAvailability.h"
#include "llm/CleanupStyles.h"
#include "llm/LanguageModel.h"
#include "llm/ModelCleanup.h"
#include "storage/Config.h"
#include "text/TextUtil.h"

#include <QCoroTask>
#include <QSet>

namespace {

const QString customPrefix = QStringLiteral("custom:");

bool isSpaceOrTab(char32_t c)
{
    return c == U' ' || c == U'\t';
}

QString trimmedSpacesAndTabs(const QString& text)
{
    return TextUtil::trimmed(text, isSpaceOrTab);
}

} // namespace

CleanupStylesSheetModel::CleanupStylesSheetModel(QObject* parent)
    : QObject(parent)
    , sample_(defaultSample())
{
    list_.replace(CleanupStyles::load());
    modelAvailable_ = LanguageModel::systemDefault()->currentAvailability().available;
    // A model that arrives or goes (downloaded, copied in, removed) shows at once.
    connect(ModelAvailability::shared(), &ModelAvailability::changed, this, &CleanupStylesSheetModel::refreshAvailability);
}

void CleanupStylesSheetModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_)
        connect(session_, &DictationModel::historyChanged, this, &CleanupStylesSheetModel::changed);
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

QObject* CleanupStylesSheetModel::sessionObject() const
{
    return session_.data();
}

void CleanupStylesSheetModel::setSessionObject(QObject* session)
{
    setSession(qobject_cast<DictationModel*>(session));
}

std::optional<CleanupStyle> CleanupStylesSheetModel::selected() const
{
    if (!selection_)
        return std::nullopt;
    for (const CleanupStyle& s : list_.styles()) {
        if (s.id == *selection_)
            return s;
    }
    return std::nullopt;
}

QString CleanupStylesSheetModel::selectedName() const
{
    const std::optional<CleanupStyle> s = selected();
    return s ? s->name : QString();
}

void CleanupStylesSheetModel::setName(const QString& v)
{
    name_ = v;
    Q_EMIT changed();
}

void CleanupStylesSheetModel::setPrompt(const QString& v)
{
    prompt_ = v;
    Q_EMIT changed();
}

bool CleanupStylesSheetModel::dirty() const
{
    const std::optional<CleanupStyle> s = selected();
    if (!s)
        return false;
    return TextUtil::trimmed(name_) != s->name || prompt_ != s->prompt;
}

bool CleanupStylesSheetModel::canSave() const
{
    return !trimmedSpacesAndTabs(name_).isEmpty() && dirty();
}

void CleanupStylesSheetModel::setAiRequest(const QString& v)
{
    aiRequest_ = v;
    Q_EMIT changed();
}

bool CleanupStylesSheetModel::canDraft() const
{
    return modelAvailable_ && !drafting_ && !trimmedSpacesAndTabs(aiRequest_).isEmpty();
}

void CleanupStylesSheetModel::setSample(const QString& v)
{
    sample_ = v;
    Q_EMIT changed();
}

bool CleanupStylesSheetModel::canTest() const
{
    return modelAvailable_ && !testing_ && !trimmedSpacesAndTabs(sample_).isEmpty();
}

std::optional<QString> CleanupStylesSheetModel::lastDictation() const
{
    if (!session_ || session_->history().isEmpty())
        return std::nullopt;
    const QString raw = session_->history().first().raw;
    if (raw.isEmpty())
        return std::nullopt;
    return raw;
}

void CleanupStylesSheetModel::start()
{
    if (!selection_)
        select(list_.styles().isEmpty() ? std::nullopt : std::optional<CleanupStyle>(list_.styles().first()));
}

void CleanupStylesSheetModel::selectStyle(const QString& id)
{
    for (const CleanupStyle& s : list_.styles()) {
        if (s.id == id) {
            select(s);
            return;
        }
    }
}

void CleanupStylesSheetModel::select(const std::optional<CleanupStyle>& style)
{
    selection_ = style ? std::optional<QString>(style->id) : std::nullopt;
    name_ = style ? style->name : QString();
    prompt_ = style ? style->prompt : QString();
    result_.reset();
    aiRequest_.clear();
    promptBeforeDraft_.reset();
    Q_EMIT changed();
}

QString CleanupStylesSheetModel::uniqueName(const QList<CleanupStyle>& styles)
{
    QSet<QString> taken;
    for (const CleanupStyle& s : styles)
        taken.insert(s.name);
    const QString base = QStringLiteral("Untitled style");
    if (!taken.contains(base))
        return base;
    for (int k = 2;; ++k) {
        const QString candidate = base + u' ' + QString::number(k);
        if (!taken.contains(candidate))
            return candidate;
    }
}

void CleanupStylesSheetModel::newStyle()
{
    setStyleList(CleanupStyles::add(uniqueName(list_.styles()), QString()));
    select(list_.styles().isEmpty() ? std::nullopt : std::optional<CleanupStyle>(list_.styles().last()));
}

void CleanupStylesSheetModel::saveEdits()
{
    const std::optional<CleanupStyle> s = selected();
    if (!s)
        return;
    setStyleList(CleanupStyles::update(s->id, name_, prompt_));
    if (session_ && session_->config().cleanupMode == customPrefix + s->id)
        session_->prewarmCleanup(std::nullopt);
    Q_EMIT changed();
}

void CleanupStylesSheetModel::revert()
{
    select(selected());
}

void CleanupStylesSheetModel::askDelete()
{
    confirmDelete_ = selected();
    Q_EMIT changed();
}

void CleanupStylesSheetModel::cancelDelete()
{
    confirmDelete_.reset();
    Q_EMIT changed();
}

void CleanupStylesSheetModel::confirmDeletion()
{
    if (confirmDelete_)
        deleteStyle(*confirmDelete_);
}

void CleanupStylesSheetModel::deleteStyle(const CleanupStyle& style)
{
    const bool wasActive = session_ && session_->config().cleanupMode == customPrefix + style.id;
    setStyleList(CleanupStyles::remove(style.id));
    confirmDelete_.reset();
    if (wasActive)
        session_->update(QStringLiteral("cleanupMode"), QJsonValue(QStringLiteral("polished-bullets")));
    select(list_.styles().isEmpty() ? std::nullopt : std::optional<CleanupStyle>(list_.styles().first()));
}

void CleanupStylesSheetModel::appendExample(const QString& line)
{
    if (!prompt_.isEmpty() && !prompt_.endsWith(u'\n'))
        prompt_ += u'\n';
    prompt_ += line;
    Q_EMIT changed();
}

void CleanupStylesSheetModel::refreshAvailability()
{
    const bool available = LanguageModel::systemDefault()->currentAvailability().available;
    if (available == modelAvailable_)
        return;
    modelAvailable_ = available;
    Q_EMIT changed();
}

void CleanupStylesSheetModel::draft()
{
    const QString request = TextUtil::trimmed(aiRequest_);
    if (request.isEmpty() || drafting_)
        return;
    const std::optional<CleanupStyle> s = selected();
    if (!s)
        return;
    drafting_ = true;
    Q_EMIT changed();
    // The draft belongs to the style it was asked for.
    [](QPointer<CleanupStylesSheetModel> self, QString request, QString existing, QString styleId) -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> asking = ModelCleanup::draftStyleInstructions(request, existing);
        const std::optional<QString> answer = co_await std::move(asking);
        if (self)
            self->finishDraft(styleId, existing, answer);
    }(QPointer<CleanupStylesSheetModel>(this), request, prompt_, s->id);
}

void CleanupStylesSheetModel::finishDraft(const QString& styleId, const QString& captured,
                                          const std::optional<QString>& answer)
{
    drafting_ = false;
    // Written only into the style it was asked for, while that style is still
    // the one being edited; otherwise the answer is dropped.
    const std::optional<CleanupStyle> s = selected();
    if (answer && s && s->id == styleId) {
        promptBeforeDraft_ = captured;
        prompt_ = *answer;
        aiRequest_.clear();
    }
    Q_EMIT changed();
}

void CleanupStylesSheetModel::undoDraft()
{
    if (!promptBeforeDraft_)
        return;
    prompt_ = *promptBeforeDraft_;
    promptBeforeDraft_.reset();
    Q_EMIT changed();
}

void CleanupStylesSheetModel::runTest()
{
    if (testing_)
        return;
    testing_ = true;
    result_.reset();
    Q_EMIT changed();
    [](QPointer<CleanupStylesSheetModel> self, QPointer<DictationModel> session, QString instructions,
       QString sample) -> QCoro::Task<> {
        // The spelling stored now, not when the sheet opened.
        const QString spelling = Config::decode(Config::raw()).spellingVariant;
        const Cleaner cleaner{QStringLiteral("polished-paragraph"), instructions, spelling};
        QCoro::Task<Cleaner::Outcome> cleaning = cleaner.cleanup(sample, Cleaner::Context{AppTone::Neutral});
        const Cleaner::Outcome outcome = co_await std::move(cleaning);
        if (self) {
            self->result_ = outcome;
            self->testing_ = false;
            Q_EMIT self->changed();
        }
        // Back to the session kept for the configured style.
        if (session)
            session->prewarmCleanup(std::nullopt);
    }(QPointer<CleanupStylesSheetModel>(this), session_, prompt_, sample_);
}

void CleanupStylesSheetModel::useLastDictation()
{
    const std::optional<QString> last = lastDictation();
    if (!last)
        return;
    sample_ = *last;
    result_.reset();
    Q_EMIT changed();
}

QString CleanupStylesSheetModel::defaultSample()
{
    return QStringLiteral("um so i wanted to to follow up on the invoice we sent tuesday no wait wednesday and also "
                          "check whether you need the updated scope doc the timeline the budget or all three");
}

QString CleanupStylesSheetModel::unavailableNote()
{
    // Reworded for this desktop: drafting and test runs use the bundled on-device model.
    return tr(PlatformWording::styleEditorUnavailableNote);
}

void CleanupStylesSheetModel::setStyleList(const QList<CleanupStyle>& styles)
{
    list_.replace(styles);
}
