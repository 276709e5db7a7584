#pragma once

#include "app/DictationModel.h"

#include <QQmlEngine>

// The session object as the QML singleton `DictationModel`. The engine never
// builds one: create() hands out the object the application built, which C++
// keeps owning.
struct DictationModelSingleton {
    Q_GADGET
    QML_FOREIGN(DictationModel)
    QML_NAMED_ELEMENT(DictationModel)
    QML_SINGLETON

public:
    // The object every engine created from now on is given.
    static void provide(DictationModel* model);
    static DictationModel* create(QQmlEngine*, QJSEngine*);
};
