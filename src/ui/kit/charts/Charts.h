#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The chart geometry (ChartGeometry) and the chips' texts, for the QML
// chart items: Charts.dayBarHeights(counts) and so on.
class Charts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QVariantList dayBarHeights(const QVariantList& counts) const;
    Q_INVOKABLE qreal dayBarWidth(qreal width, int count) const;
    Q_INVOKABLE QVariantList hourOpacities(const QVariantList& counts) const;
    Q_INVOKABLE qint64 heatPeak(const QVariantList& cells) const;
    Q_INVOKABLE QVariantList heatOpacities(const QVariantList& cells) const;
    Q_INVOKABLE qreal statBarFill(qreal width, qint64 value, qint64 maxValue) const;
    // [transcription width, cleanup width].
    Q_INVOKABLE QVariantList latencySegments(qreal width, qint64 transcribeMs, qint64 cleanupMs) const;

    // A week-over-week change chip: "+12%", "-4%", "—" without a change.
    static QString deltaText(const QVariant& pct);
    Q_INVOKABLE QString changeText(const QVariant& pct) const { return deltaText(pct); }
    // What the chip reads to the screen reader: "12 percent up".
    static QString deltaSpoken(const QVariant& pct);
    Q_INVOKABLE QString changeSpoken(const QVariant& pct) const { return deltaSpoken(pct); }
};
