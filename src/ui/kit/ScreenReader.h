#pragma once

#include <QObject>
#include <QQmlEngine>

// Whether something reads the screens (a screen reader on the
// accessibility bus), for QML: ScreenReader.active.
class ScreenReader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit ScreenReader(QObject* parent = nullptr);
    ~ScreenReader() override;
    bool active() const;

Q_SIGNALS:
    void activeChanged();

private:
    class Observer;
    Observer* observer_;
};
