#pragma once

#include <QString>
#include <QStringList>

// A field of work offered by onboarding and training, with typical terms.
struct Industry {
    QString id;
    QString name;
    QString symbol;
    QStringList terms;
    bool operator==(const Industry&) const = default;
};
