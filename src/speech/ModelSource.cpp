#include "speech/ModelSource.h"
#include "storage/ProgramFile.h"

#include "storage/DataFolder.h"

#include <QCoreApplication>
#include <QDir>

ModelSource ModelSource::standard()
{
    ModelSource s;
    s.entries = ModelCatalog::standard();
    s.hub = ModelCatalog::defaultHub();
    if (QCoreApplication::instance())
        s.builtInDir = QDir::cleanPath(ProgramFile::folder() + QStringLiteral("/../share/vocelle/models"));
    s.downloadDir = DataFolder::file(QStringLiteral("models"));
    return s;
}

const ModelCatalog::Entry* ModelSource::find(const QString& name) const
{
    for (const auto& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

QUrl ModelSource::url(const ModelCatalog::Entry& entry) const
{
    QUrl u = hub;
    QString path = u.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    u.setPath(path + entry.hubPath);
    return u;
}

QString ModelSource::builtInPath(const ModelCatalog::Entry& entry) const
{
    if (builtInDir.isEmpty())
        return {};
    return builtInDir + QLatin1Char('/') + entry.fileName;
}

QString ModelSource::downloadPath(const ModelCatalog::Entry& entry) const
{
    return downloadDir + QLatin1Char('/') + entry.fileName;
}
