#pragma once

#include "text/TextUtil.h"

#include <QHashFunctions>
#include <QString>

// A spoken trigger and the text put in its place. The trigger is kept
// trimmed and never empty; two snippets whose triggers differ only in case
// are the same snippet.
struct Snippet {
    QString trigger;
    QString expansion;

    QString id() const { return TextUtil::toLower(trigger); }

    friend bool operator==(const Snippet& a, const Snippet& b)
    {
        return a.trigger == b.trigger && a.expansion == b.expansion;
    }
    friend bool operator!=(const Snippet& a, const Snippet& b) { return !(a == b); }
    friend size_t qHash(const Snippet& s, size_t hashSeed = 0) { return qHashMulti(hashSeed, s.trigger, s.expansion); }
};
