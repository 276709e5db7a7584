#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The language models the application can download, by name.
namespace LanguageModelCatalogue {

struct Entry {
    QString name;
    QString fileName;      // under ~/.vocelle/models/
    QString path;          // download path under the base address
    QString licence;
    qint64 size = 0;       // bytes; 0 where not pinned: the server's announced length decides
    QByteArray sha256Hex;  // empty where not pinned: the file's GGUF structure is all that is checked
};

// Where models are downloaded from, unless a caller passes another base.
QString defaultBaseUrl();

QList<Entry> all();

// The model the application uses.
const Entry& defaultModel();

} // namespace LanguageModelCatalogue
