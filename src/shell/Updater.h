#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The driver of an application update framework. Linux has none that
// installs and relaunches a program of its own, so the driver never starts:
// it stays "not configured" and the release-feed check and the download page
// serve instead. VOCELLE_CHECK_UPDATES and VOCELLE_APPCAST apply only to a
// running framework, so they have no effect here.
class Updater : public QObject {
    Q_OBJECT
public:
    static Updater* shared();

    // The version the framework presents; none without a framework.
    std::optional<QString> available() const { return available_; }
    // Whether the framework runs (it has a controller).
    bool hasController() const { return false; }

    // Starts the framework when the build configures one; never here.
    void start(bool automatic);
    // Brings the application forward; a running framework would check now.
    void checkNow();
    void setAutomatic(bool automatic);

Q_SIGNALS:
    void availableChanged();

private:
    using QObject::QObject;

    std::optional<QString> available_;
};
