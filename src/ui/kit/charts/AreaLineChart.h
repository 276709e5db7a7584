#pragma once

#include "ui/kit/charts/ChartGeometry.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QStringList>
#include <QVariantList>

// A small chart of one value per day: a filled area under a line, the value
// axis on the left with about three round values and their grid lines, and
// optionally a date axis under it marked every seven days. Days whose
// `shown` flag is false are left out, and the line joins their neighbours.
//
// What it draws is also published (`points`, `valueTicks`, `dayTicks` …),
// so a test can check the chart's numbers without looking at pixels.
class AreaLineChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // From QML as plain lists (numbers; flags), whatever kind of list they come as.
    Q_PROPERTY(QVariantList values READ valuesValue WRITE setValuesValue NOTIFY inputChanged)
    Q_PROPERTY(QVariantList shown READ shownValue WRITE setShownValue NOTIFY inputChanged)
    // The name of each day under its mark on the date axis ("Mar 3").
    Q_PROPERTY(QStringList dayNames READ dayNames WRITE setDayNames NOTIFY inputChanged)
    Q_PROPERTY(Curve curve READ curve WRITE setCurve NOTIFY inputChanged)
    Q_PROPERTY(bool dayAxis READ dayAxis WRITE setDayAxis NOTIFY inputChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY lookChanged)
    // Opacity of the area's fill at the top and at the bottom of the chart.
    Q_PROPERTY(qreal fillTop READ fillTop WRITE setFillTop NOTIFY lookChanged)
    Q_PROPERTY(qreal fillBottom READ fillBottom WRITE setFillBottom NOTIFY lookChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lookChanged)
    Q_PROPERTY(QFont labelFont READ labelFont WRITE setLabelFont NOTIFY inputChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY lookChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY lookChanged)

    Q_PROPERTY(QRectF plotArea READ plotArea NOTIFY geometryUpdated)
    Q_PROPERTY(QList<QPointF> points READ points NOTIFY geometryUpdated)
    Q_PROPERTY(QList<qreal> valueTicks READ valueTicks NOTIFY geometryUpdated)
    Q_PROPERTY(QList<qreal> valueTickYs READ valueTickYs NOTIFY geometryUpdated)
    Q_PROPERTY(QStringList valueLabels READ valueLabels NOTIFY geometryUpdated)
    Q_PROPERTY(QList<int> dayTicks READ dayTicks NOTIFY geometryUpdated)
    Q_PROPERTY(QList<qreal> dayTickXs READ dayTickXs NOTIFY geometryUpdated)
    Q_PROPERTY(QStringList dayLabels READ dayLabels NOTIFY geometryUpdated)

public:
    enum class Curve { Monotone, Cardinal };
    Q_ENUM(Curve)

    explicit AreaLineChart(QQuickItem* parent = nullptr);

    QList<qreal> values() const { return values_; }
    void setValues(const QList<qreal>& values);
    QList<bool> shown() const { return shown_; }
    void setShown(const QList<bool>& shown);
    QVariantList valuesValue() const;
    void setValuesValue(const QVariantList& values);
    QVariantList shownValue() const;
    void setShownValue(const QVariantList& shown);
    QStringList dayNames() const { return dayNames_; }
    void setDayNames(const QStringList& names);
    Curve curve() const { return curve_; }
    void setCurve(Curve curve);
    bool dayAxis() const { return dayAxis_; }
    void setDayAxis(bool on);
    QColor tint() const { return tint_; }
    void setTint(const QColor& c);
    qreal fillTop() const { return fillTop_; }
    void setFillTop(qreal v);
    qreal fillBottom() const { return fillBottom_; }
    void setFillBottom(qreal v);
    qreal lineWidth() const { return lineWidth_; }
    void setLineWidth(qreal v);
    QFont labelFont() const { return labelFont_; }
    void setLabelFont(const QFont& f);
    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor& c);
    QColor gridColor() const { return gridColor_; }
    void setGridColor(const QColor& c);

    QRectF plotArea() const { return plot_; }
    QList<QPointF> points() const { return points_; }
    QList<qreal> valueTicks() const { return valueTicks_; }
    QList<qreal> valueTickYs() const { return valueTickYs_; }
    QStringList valueLabels() const { return valueLabels_; }
    QList<int> dayTicks() const { return dayTicks_; }
    QList<qreal> dayTickXs() const { return dayTickXs_; }
    QStringList dayLabels() const { return dayLabels_; }

    void paint(QPainter* painter) override;

    // A value-axis label: whole numbers plain, others with what decimals
    // the step needs.
    static QString tickText(double value, double step);

Q_SIGNALS:
    void inputChanged();
    void lookChanged();
    void geometryUpdated();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void relayout();

    QList<qreal> values_;
    QList<bool> shown_;
    QStringList dayNames_;
    Curve curve_ = Curve::Monotone;
    bool dayAxis_ = false;
    QColor tint_ = Qt::green;
    qreal fillTop_ = 0.14;
    qreal fillBottom_ = 0.14;
    qreal lineWidth_ = 2;
    QFont labelFont_;
    QColor labelColor_ = Qt::gray;
    QColor gridColor_ = Qt::lightGray;

    QRectF plot_;
    QList<QPointF> points_;
    QList<qreal> valueTicks_;
    QList<qreal> valueTickYs_;
    QStringList valueLabels_;
    QList<int> dayTicks_;
    QList<qreal> dayTickXs_;
    QStringList dayLabels_;
};
