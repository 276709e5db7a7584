#pragma once

#include "app/AppDelegate.h"

#include <QQmlEngine>

// The application delegate as the QML singleton `AppDelegate`: create()
// hands out AppDelegate::instance(), which C++ keeps owning.
struct AppDelegateSingleton {
    Q_GADGET
    QML_FOREIGN(AppDelegate)
    QML_NAMED_ELEMENT(AppDelegate)
    QML_SINGLETON

public:
    static AppDelegate* create(QQmlEngine*, QJSEngine*);
};
