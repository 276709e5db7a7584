#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>

// Lists handed from QML to C++. A QList<int>, QList<bool> or QList<qreal>
// of a C++ property that passes through QML into a QVariantList arrives, on
// Qt 6.8, as items that each hold a QVariant: read as they are, every
// number is 0 and every flag false. These read through that extra layer.
namespace QmlLists {

// The value itself, however many QVariants it is wrapped in.
QVariant plain(const QVariant& value);

QList<double> numbers(const QVariantList& values);
QList<bool> flags(const QVariantList& values);

} // namespace QmlLists
