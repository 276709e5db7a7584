#include "ui/kit/charts/Charts.h"

#include "ui/kit/charts/ChartGeometry.h"
#include "ui/kit/QmlLists.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Numbers for QML, as a plain list.
QVariantList variants(const QList<double>& values)
{
    QVariantList out;
    out.reserve(values.size());
    for (double v : values)
        out.append(v);
    return out;
}

// A list from QML (numbers, or anything that reads as one) as counts.
QList<qint64> numbers(const QVariantList& values)
{
    QList<qint64> out;
    out.reserve(values.size());
    for (const double v : QmlLists::numbers(values))
        out.append(qint64(std::llround(v)));
    return out;
}

} // namespace

QVariantList Charts::dayBarHeights(const QVariantList& counts) const
{
    return variants(ChartGeometry::dayBarHeights(numbers(counts)));
}

qreal Charts::dayBarWidth(qreal width, int count) const
{
    return ChartGeometry::dayBarWidth(width, count);
}

QVariantList Charts::hourOpacities(const QVariantList& counts) const
{
    return variants(ChartGeometry::hourOpacities(numbers(counts)));
}

qint64 Charts::heatPeak(const QVariantList& cells) const
{
    return ChartGeometry::heatPeak(numbers(cells));
}

QVariantList Charts::heatOpacities(const QVariantList& cells) const
{
    return variants(ChartGeometry::heatOpacities(numbers(cells)));
}

qreal Charts::statBarFill(qreal width, qint64 value, qint64 maxValue) const
{
    return ChartGeometry::statBarFill(width, value, maxValue);
}

QVariantList Charts::latencySegments(qreal width, qint64 transcribeMs, qint64 cleanupMs) const
{
    const auto [transcribe, cleanup] = ChartGeometry::latencySegments(width, transcribeMs, cleanupMs);
    return {transcribe, cleanup};
}

namespace {

bool absent(const QVariant& pct)
{
    bool ok = false;
    pct.toDouble(&ok);
    return !pct.isValid() || pct.isNull() || !ok;
}

// Rounded half away from zero.
qint64 rounded(double v)
{
    return qint64(std::round(v));
}

} // namespace

QString Charts::deltaText(const QVariant& pct)
{
    if (absent(pct))
        return QStringLiteral("\u2014");
    const double v = pct.toDouble();
    if (v >= 0)
        return QCoreApplication::translate("DeltaChip", "+%1%").arg(rounded(v));
    return QCoreApplication::translate("DeltaChip", "%1%").arg(rounded(v));
}

QString Charts::deltaSpoken(const QVariant& pct)
{
    if (absent(pct))
        return QCoreApplication::translate("DeltaChip", "no change");
    const double v = pct.toDouble();
    return v >= 0 ? QCoreApplication::translate("DeltaChip", "%1 percent up").arg(rounded(v))
                  : QCoreApplication::translate("DeltaChip", "%1 percent down").arg(rounded(v));
}
