#pragma once

// Damaged copies of a generated ggml speech model, each the way a real file
// goes bad: noise after a good magic, impossible header values, an unknown
// weight type, a cut-off download.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

namespace DamagedModels {

struct Damage {
    const char* what;
    std::function<QByteArray(const QByteArray&)> apply;
};

inline QByteArray withInt(QByteArray bytes, qsizetype at, int32_t value)
{
    if (at >= 0 && at + 4 <= bytes.size())
        std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
}

inline int32_t intAt(const QByteArray& bytes, qsizetype at)
{
    int32_t v = 0;
    if (at >= 0 && at + 4 <= bytes.size())
        std::memcpy(&v, bytes.constData() + at, sizeof v);
    return v;
}

// Where the type of the tensor called `name` is stored (-1 when not found):
// its header is (n_dims, name length, type, dims..., name).
inline qsizetype tensorTypeOffset(const QByteArray& bytes, const QByteArray& name)
{
    const qsizetype at = bytes.indexOf(name);
    for (int dims = 1; at > 0 && dims <= 4; ++dims) {
        const qsizetype start = at - 4 * dims - 12;
        if (intAt(bytes, start) == dims && intAt(bytes, start + 4) == name.size())
            return start + 8;
    }
    return -1;
}

// `ftypeOffset`: where the header stores the weight type; `tensor`: the name
// of a tensor in the file. Both formats keep the attention heads at byte 16.
inline QList<Damage> ggmlDamages(qsizetype ftypeOffset, const QByteArray& tensor)
{
    return {
        {"noise after the magic",
            [](const QByteArray& b) {
                QByteArray out = b;
                std::mt19937 rng(3);
                for (qsizetype i = 4; i < out.size(); ++i)
                    out[i] = char(rng());
                return out;
            }},
        {"zero attention heads", [](const QByteArray& b) { return withInt(b, 16, 0); }},
        {"unknown weight type in the header", [=](const QByteArray& b) { return withInt(b, ftypeOffset, 77); }},
        {"unknown tensor type", [=](const QByteArray& b) { return withInt(b, tensorTypeOffset(b, tensor), 99); }},
        {"cut off", [](const QByteArray& b) { return b.left(b.size() / 2); }},
    };
}

// Whisper: magic, then 11 header values with the weight type last.
inline QList<Damage> whisperDamages()
{
    return ggmlDamages(4 + 4 * 10, "encoder.conv1.weight");
}

// Parakeet: magic, then 15 header values with the weight type seventh.
inline QList<Damage> parakeetDamages()
{
    return ggmlDamages(4 + 4 * 6, "encoder.pre_encode.conv.0.weight");
}

} // namespace DamagedModels
