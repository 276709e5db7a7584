#include "audio/MicRouter.h"

namespace MicRouter {

namespace {

bool same(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

std::optional<MicCandidate> resolve(const QString& uid, const QString& name, const std::vector<MicCandidate>& inputs,
                                    const std::optional<MicCandidate>& systemDefault)
{
    if (!uid.isEmpty()) {
        for (const MicCandidate& c : inputs) {
            if (same(c.uid, uid))
                return c;
        }
        if (!name.isEmpty()) {
            for (const MicCandidate& c : inputs) {
                if (same(c.name, name))
                    return c;
            }
        }
    }
    if (systemDefault && systemDefault->isBluetooth)
        return bestFallback(inputs);
    return std::nullopt;
}

std::optional<MicCandidate> bestFallback(const std::vector<MicCandidate>& candidates)
{
    std::optional<MicCandidate> firstPlain;
    for (const MicCandidate& c : candidates) {
        if (c.isBluetooth || c.isContinuityCapture || c.isVirtual)
            continue;
        if (!c.isBuiltIn)
            return c;
        if (!firstPlain)
            firstPlain = c;
    }
    return firstPlain;
}

} // namespace MicRouter
