#include "speech/STT.h"

#include "speech/ModelSource.h"

#include <QFileInfo>

namespace STT {

bool installed(const QString& name)
{
    return installed(name, ModelSource::standard());
}

bool installed(const QString& name, const ModelSource& source)
{
    const ModelCatalog::Entry* entry = source.find(name);
    if (!entry)
        return false;
    if (name == QLatin1String(ModelCatalog::builtInName) && bundled(source))
        return true;
    return QFileInfo(source.downloadPath(*entry)).isFile();
}

bool bundled()
{
    return bundled(ModelSource::standard());
}

bool bundled(const ModelSource& source)
{
    const ModelCatalog::Entry* entry = source.find(QLatin1String(ModelCatalog::builtInName));
    const QString path = entry ? source.builtInPath(*entry) : QString();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace STT
