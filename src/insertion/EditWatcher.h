#pragma once

#include "insertion/Paster.h"

#include <QObject>
#include <QTimer>

#include <functional>

class Accessibility;

// Watches the field that received a dictation and reports, once the user has
// stopped typing for a moment, what the inserted text was turned into.
// Reports at most one correction.
class EditWatcher final : public QObject {
    Q_OBJECT
public:
    using Correction = std::function<void(const QString& inserted, const QString& edited)>;

    EditWatcher(const Paster::LearnContext& context, Correction onCorrection,
                Accessibility* access = nullptr, QObject* parent = nullptr);
    ~EditWatcher() override;

    // Quiet time after the last change before the field is looked at.
    static constexpr int settleMs = 3000;

    void start(double seconds);
    void stop();

    // Shortens the quiet time (tests).
    void setSettleInterval(int ms) { m_settleMs = ms; }

private:
    void valueChanged();
    void evaluate();

    Accessibility* m_access;
    int m_observer = 0;
    AccessibleRef m_element;
    QString m_prefix;
    QString m_inserted;
    QString m_suffix;
    Correction m_onCorrection;
    QTimer m_settle;
    QTimer m_teardown;
    bool m_fired = false;
    int m_settleMs = settleMs;
};
