#include "speech/ModelFileCheck.h"

#include <QFile>

#include "ggml.h"

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace ModelFileCheck {

namespace {

constexpr quint32 ggmlMagic = 0x67676d6c; // "ggml", stored little-endian
constexpr int qntVersionFactor = 1000;    // ftype = version * 1000 + type

// Sequential reads with bounds: every length is checked against what is
// left of the file before anything is skipped or read.
class Reader {
public:
    explicit Reader(const QString& path) : file_(path) { ok_ = file_.open(QIODevice::ReadOnly); }

    bool opened() const { return ok_; }
    qint64 left() const { return file_.size() - file_.pos(); }

    bool i32(int32_t& value) { return raw(&value, sizeof value); }
    bool u32(uint32_t& value) { return raw(&value, sizeof value); }
    bool skip(qint64 bytes) { return bytes >= 0 && bytes <= left() && file_.seek(file_.pos() + bytes); }
    bool bytes(QByteArray& out, qint64 n)
    {
        if (n < 0 || n > left())
            return false;
        out = file_.read(n);
        return out.size() == n;
    }

private:
    bool raw(void* data, qint64 size)
    {
        return size <= left() && file_.read(static_cast<char*>(data), size) == size;
    }

    QFile file_;
    bool ok_ = false;
};

bool within(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// The weight types ggml maps a file type to (ggml_ftype_to_ggml_type aborts
// on any other value).
bool knownFileType(int32_t ftype)
{
    if (ftype < 0)
        return false;
    const int32_t type = ftype % qntVersionFactor;
    for (const ggml_ftype known : {GGML_FTYPE_ALL_F32, GGML_FTYPE_MOSTLY_F16, GGML_FTYPE_MOSTLY_BF16,
             GGML_FTYPE_MOSTLY_Q4_0, GGML_FTYPE_MOSTLY_Q4_1, GGML_FTYPE_MOSTLY_Q5_0, GGML_FTYPE_MOSTLY_Q5_1,
             GGML_FTYPE_MOSTLY_Q8_0, GGML_FTYPE_MOSTLY_Q2_K, GGML_FTYPE_MOSTLY_Q3_K, GGML_FTYPE_MOSTLY_Q4_K,
             GGML_FTYPE_MOSTLY_Q5_K, GGML_FTYPE_MOSTLY_Q6_K}) {
        if (type == int32_t(known))
            return true;
    }
    return false;
}

// A tensor type ggml can size (deprecated slots have no block size).
bool knownTensorType(int32_t type)
{
    return type >= 0 && type < int32_t(GGML_TYPE_COUNT) && ggml_blck_size(ggml_type(type)) > 0
        && ggml_type_size(ggml_type(type)) > 0;
}

// Floats of a table (mel filters, window) of `count` entries.
bool skipFloats(Reader& in, qint64 count)
{
    return count >= 0 && count <= in.left() / qint64(sizeof(float)) && in.skip(count * qint64(sizeof(float)));
}

// The mel filter bank: its two dimensions, then that many floats.
bool melFiltersReadable(Reader& in)
{
    int32_t mels = 0;
    int32_t bins = 0;
    return in.i32(mels) && in.i32(bins) && within(mels, 1, 1024) && within(bins, 1, 1 << 16)
        && skipFloats(in, qint64(mels) * bins);
}

QString vocabularyProblem(Reader& in, int32_t limit)
{
    int32_t count = 0;
    if (!in.i32(count) || !within(count, 0, limit))
        return QStringLiteral("bad vocabulary size");
    for (int32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!in.u32(length) || length > 4096 || !in.skip(qint64(length)))
            return QStringLiteral("damaged vocabulary");
    }
    return {};
}

// Walks the tensors to the end of the file; `weightBytes` gets their total.
QString tensorsProblem(Reader& in, qint64& weightBytes)
{
    int count = 0;
    weightBytes = 0;
    while (in.left() > 0) {
        int32_t dims = 0;
        int32_t nameLength = 0;
        int32_t type = 0;
        if (!in.i32(dims) || !in.i32(nameLength) || !in.i32(type))
            return QStringLiteral("truncated tensor header");
        if (!within(dims, 1, 4) || !within(nameLength, 1, 1024))
            return QStringLiteral("damaged tensor header");
        if (!knownTensorType(type))
            return QStringLiteral("unknown weight type %1").arg(type);
        int64_t ne[4] = {1, 1, 1, 1};
        for (int32_t d = 0; d < dims; ++d) {
            int32_t n = 0;
            if (!in.i32(n) || !within(n, 1, 1 << 24))
                return QStringLiteral("bad tensor dimensions");
            ne[d] = n;
        }
        QByteArray name;
        if (!in.bytes(name, nameLength))
            return QStringLiteral("truncated tensor name");
        const auto t = ggml_type(type);
        if (ne[0] % ggml_blck_size(t) != 0)
            return QStringLiteral("tensor %1 does not fit its weight type").arg(QString::fromLatin1(name));
        // Rows of at most 2^24 elements, at most 2^72 bytes over four dimensions:
        // compare step by step against the file's length so nothing overflows.
        qint64 bytes = qint64(ggml_row_size(t, ne[0]));
        for (int d = 1; d < 4; ++d) {
            if (bytes > in.left() / ne[d])
                return QStringLiteral("tensor %1 reaches past the end of the file").arg(QString::fromLatin1(name));
            bytes *= ne[d];
        }
        if (!in.skip(bytes))
            return QStringLiteral("tensor %1 reaches past the end of the file").arg(QString::fromLatin1(name));
        weightBytes += bytes;
        ++count;
    }
    return count > 0 ? QString() : QStringLiteral("no weights");
}

QString opened(Reader& in)
{
    uint32_t magic = 0;
    if (!in.opened())
        return QStringLiteral("cannot read the file");
    if (!in.u32(magic) || magic != ggmlMagic)
        return QStringLiteral("not a model file");
    return {};
}

// An attention shape the engine can split into heads.
bool heads(int32_t state, int32_t head)
{
    return within(state, 1, 1 << 14) && within(head, 1, 1024) && state % head == 0;
}

} // namespace

QString whisperProblem(const QString& path)
{
    Reader in(path);
    if (QString p = opened(in); !p.isEmpty())
        return p;
    int32_t h[11] {};
    for (int32_t& v : h) {
        if (!in.i32(v))
            return QStringLiteral("truncated header");
    }
    const auto [vocab, audioCtx, audioState, audioHead, audioLayer, textCtx, textState, textHead, textLayer, mels,
                ftype] = h;
    if (!within(vocab, 1, 1 << 20) || !within(audioCtx, 1, 1 << 16) || !within(textCtx, 1, 1 << 16)
        || !heads(audioState, audioHead) || !heads(textState, textHead) || textState != audioState
        || !within(audioLayer, 1, 256) || !within(textLayer, 1, 256) || !within(mels, 1, 1024))
        return QStringLiteral("header values out of range");
    if (!knownFileType(ftype))
        return QStringLiteral("unknown weight type %1").arg(ftype);

    if (!melFiltersReadable(in))
        return QStringLiteral("damaged mel filters");
    if (QString p = vocabularyProblem(in, vocab); !p.isEmpty())
        return p;
    qint64 weightBytes = 0;
    if (QString p = tensorsProblem(in, weightBytes); !p.isEmpty())
        return p;

    // The engine sizes its weights from the header alone: a header that
    // promises far more than the file holds would only exhaust memory.
    const qint64 s = audioState;
    const qint64 promised = qint64(vocab) * s + qint64(textCtx) * s + qint64(audioCtx) * s
        + 12 * qint64(audioLayer) * s * s + 16 * qint64(textLayer) * s * s;
    if (promised / 16 > weightBytes)
        return QStringLiteral("the header promises more weights than the file holds");
    return {};
}

QString parakeetProblem(const QString& path)
{
    Reader in(path);
    if (QString p = opened(in); !p.isEmpty())
        return p;
    int32_t h[15] {};
    for (int32_t& v : h) {
        if (!in.i32(v))
            return QStringLiteral("truncated header");
    }
    const auto [vocab, audioCtx, audioState, audioHead, audioLayer, mels, ftype, fft, subsampling,
                subsamplingChannels, convKernel, predDim, predLayers, durations, maxTokens] = h;
    if (!within(vocab, 1, 1 << 20) || !within(audioCtx, 1, 1 << 20) || !heads(audioState, audioHead)
        || !within(audioLayer, 1, 256) || !within(mels, 1, 1024) || !within(fft, 1, 1 << 16)
        || !within(subsampling, 1, 64) || !within(subsamplingChannels, 1, 1 << 14)
        || !within(convKernel, 1, 1024) || !within(predDim, 1, 1 << 14) || !within(predLayers, 1, 64)
        || !within(durations, 1, 1024) || !within(maxTokens, 1, 1 << 16))
        return QStringLiteral("header values out of range");
    if (!knownFileType(ftype))
        return QStringLiteral("unknown weight type %1").arg(ftype);

    if (!melFiltersReadable(in))
        return QStringLiteral("damaged mel filters");
    int32_t window = 0;
    if (!in.i32(window) || !within(window, 1, 1 << 16) || !skipFloats(in, window))
        return QStringLiteral("damaged analysis window");
    if (!in.skip(qint64(durations) * qint64(sizeof(uint32_t))))
        return QStringLiteral("damaged durations");
    if (QString p = vocabularyProblem(in, vocab); !p.isEmpty())
        return p;
    qint64 weightBytes = 0;
    if (QString p = tensorsProblem(in, weightBytes); !p.isEmpty())
        return p;

    const qint64 s = audioState;
    const qint64 promised = 16 * qint64(audioLayer) * s * s + qint64(vocab) * predDim;
    if (promised / 16 > weightBytes)
        return QStringLiteral("the header promises more weights than the file holds");
    return {};
}

} // namespace ModelFileCheck
