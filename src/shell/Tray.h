#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

// The tray item and its menu. Without a tray host (a bare X server) it stays
// hidden and shows itself once a host appears.
class Tray : public QObject {
    Q_OBJECT
public:
    explicit Tray(QObject* parent = nullptr);

private:
    void showWhenHosted();

    QMenu menu_;
    QSystemTrayIcon icon_;
    QTimer hostWatch_;
};
