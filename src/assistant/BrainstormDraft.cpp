#include "assistant/BrainstormDraft.h"

#include "assistant/BrainstormSession.h"
#include "storage/DataFolder.h"
#include "storage/JsonFile.h"

#include <QFile>
#include <QJsonObject>
#include <QThread>

BrainstormDraft::BrainstormDraft(BrainstormSession* session, QObject* parent)
    : QObject(parent)
    , session_(session)
{
    const JsonFile::ObjectResult kept = JsonFile::readObject(path());
    const QString text = kept.object.value(QLatin1String("text")).toString();
    if (!text.isEmpty() && session->text().isEmpty())
        session->setText(text);
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMs);
    connect(&quiet_, &QTimer::timeout, this, [this] { writer_.post([this] { writeNewest(); }); });
    // Direct: the words a process that is ending writes into the text come
    // on the thread that ends it.
    connect(session, &BrainstormSession::textChanged, this, [this] { changed(); }, Qt::DirectConnection);
}

BrainstormDraft::~BrainstormDraft()
{
    flush();
}

QString BrainstormDraft::path()
{
    return DataFolder::file(QStringLiteral("brainstorm.json"));
}

void BrainstormDraft::changed()
{
    if (!session_)
        return;
    {
        std::lock_guard guard(lock_);
        newest_ = session_->text();
        dirty_ = true;
    }
    if (QThread::currentThread() == thread())
        quiet_.start();
}

void BrainstormDraft::flush()
{
    if (QThread::currentThread() == thread())
        quiet_.stop();
    writer_.post([this] { writeNewest(); });
    writer_.wait();
}

void BrainstormDraft::writeNewest()
{
    QString text;
    {
        std::lock_guard guard(lock_);
        if (!dirty_)
            return;
        text = newest_;
        dirty_ = false;
    }
    // An empty box leaves nothing behind.
    if (text.isEmpty()) {
        QFile::remove(path());
        return;
    }
    if (!DataFolder::ensure() || !JsonFile::write(path(), QJsonObject {{QStringLiteral("text"), text}})) {
        // Tried again with the next change or at the end.
        std::lock_guard guard(lock_);
        if (!dirty_) {
            newest_ = text;
            dirty_ = true;
        }
    }
}
