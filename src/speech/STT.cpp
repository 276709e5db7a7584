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
    if (name == QLatin1String(ModelCatalog::builtInName)) {
        const QString builtIn = source.builtInPath(*entry);
        if (!builtIn.isEmpty() && QFileInfo(builtIn).isFile())
            return true;
    }
    return QFileInfo(source.downloadPath(*entry)).isFile();
}

} // namespace STT
