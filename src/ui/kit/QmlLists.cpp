#include "ui/kit/QmlLists.h"

namespace QmlLists {

QVariant plain(const QVariant& value)
{
    QVariant v = value;
    while (v.metaType() == QMetaType::fromType<QVariant>())
        v = v.value<QVariant>();
    return v;
}

QList<double> numbers(const QVariantList& values)
{
    QList<double> out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        out.append(plain(v).toDouble());
    return out;
}

QList<bool> flags(const QVariantList& values)
{
    QList<bool> out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        out.append(plain(v).toBool());
    return out;
}

} // namespace QmlLists
