#pragma once

#include "app/Tab.h"

#include <QObject>
#include <QQmlEngine>

// The session's `Tab` for QML, so QML writes Tab.history; the values are the
// session's own, which DictationModel.pendingTab carries. (QML reads
// `Type.name` as an enum value only when the name starts with a capital, and
// the screens' names do not, so each screen is a constant here.)
class TabEnum : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tab)
    QML_SINGLETON
    Q_PROPERTY(int home MEMBER home CONSTANT)
    Q_PROPERTY(int history MEMBER history CONSTANT)
    Q_PROPERTY(int stats MEMBER stats CONSTANT)
    Q_PROPERTY(int dictionary MEMBER dictionary CONSTANT)
    Q_PROPERTY(int snippets MEMBER snippets CONSTANT)
    Q_PROPERTY(int training MEMBER training CONSTANT)
    Q_PROPERTY(int general MEMBER general CONSTANT)
    Q_PROPERTY(int cleanup MEMBER cleanup CONSTANT)
    Q_PROPERTY(int dictating MEMBER dictating CONSTANT)
    Q_PROPERTY(int appearance MEMBER appearance CONSTANT)
    Q_PROPERTY(int privacy MEMBER privacy CONSTANT)
    Q_PROPERTY(int about MEMBER about CONSTANT)

public:
    using QObject::QObject;

    const int home = int(::Tab::home);
    const int history = int(::Tab::history);
    const int stats = int(::Tab::stats);
    const int dictionary = int(::Tab::dictionary);
    const int snippets = int(::Tab::snippets);
    const int training = int(::Tab::training);
    const int general = int(::Tab::general);
    const int cleanup = int(::Tab::cleanup);
    const int dictating = int(::Tab::dictating);
    const int appearance = int(::Tab::appearance);
    const int privacy = int(::Tab::privacy);
    const int about = int(::Tab::about);
};

static_assert(int(::Tab::about) == 11, "a screen was added to Tab: add it here too");
