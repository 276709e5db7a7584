#pragma once

#include "speech/ModelCatalog.h"

#include <QList>
#include <QString>
#include <QUrl>

// Where the speech engines find their model files: the catalogue, the hub it
// downloads from, the application's built-in folder and the download folder.
// standard() is what the application uses; tests inject their own.
struct ModelSource {
    QList<ModelCatalog::Entry> entries;
    QUrl hub;
    QString builtInDir;  // <prefix>/share/vocelle/models
    QString downloadDir; // ~/.vocelle/models

    static ModelSource standard();

    // The catalogue entry for a model name, or nullptr for a name it lacks.
    const ModelCatalog::Entry* find(const QString& name) const;

    QUrl url(const ModelCatalog::Entry& entry) const;
    QString builtInPath(const ModelCatalog::Entry& entry) const;
    QString downloadPath(const ModelCatalog::Entry& entry) const;
};
