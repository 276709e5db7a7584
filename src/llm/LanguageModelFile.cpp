#include "llm/LanguageModelFile.h"

#include <QFile>
#include <QFileInfo>

#include "gguf.h"

#include <limits>
#include <memory>
#include <optional>

namespace LanguageModelFile {

namespace {

using Context = std::unique_ptr<gguf_context, decltype(&gguf_free)>;

// An integer value of any integer type (the getters abort on the wrong type).
std::optional<qint64> integer(const gguf_context* ctx, const QByteArray& key)
{
    const int64_t id = gguf_find_key(ctx, key.constData());
    if (id < 0)
        return std::nullopt;
    switch (gguf_get_kv_type(ctx, id)) {
    case GGUF_TYPE_UINT8: return gguf_get_val_u8(ctx, id);
    case GGUF_TYPE_INT8: return gguf_get_val_i8(ctx, id);
    case GGUF_TYPE_UINT16: return gguf_get_val_u16(ctx, id);
    case GGUF_TYPE_INT16: return gguf_get_val_i16(ctx, id);
    case GGUF_TYPE_UINT32: return gguf_get_val_u32(ctx, id);
    case GGUF_TYPE_INT32: return gguf_get_val_i32(ctx, id);
    case GGUF_TYPE_UINT64: {
        const uint64_t v = gguf_get_val_u64(ctx, id);
        return v > uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(v);
    }
    case GGUF_TYPE_INT64: return gguf_get_val_i64(ctx, id);
    default: return std::nullopt;
    }
}

bool isArray(const gguf_context* ctx, const QByteArray& key)
{
    const int64_t id = gguf_find_key(ctx, key.constData());
    return id >= 0 && gguf_get_kv_type(ctx, id) == GGUF_TYPE_ARRAY;
}

bool within(const std::optional<qint64>& v, qint64 low, qint64 high)
{
    return v && *v >= low && *v <= high;
}

} // namespace

QString problem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("no model file");
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArrayLiteral("GGUF"))
            return QStringLiteral("not a GGUF model");
    }
    gguf_init_params params {};
    params.no_alloc = true;
    params.ctx = nullptr;
    const Context ctx(gguf_init_from_file(QFile::encodeName(path).constData(), params), &gguf_free);
    if (!ctx)
        return QStringLiteral("damaged GGUF file");

    const int64_t tensors = gguf_get_n_tensors(ctx.get());
    if (tensors <= 0)
        return QStringLiteral("no weights");
    const quint64 dataStart = gguf_get_data_offset(ctx.get());
    const quint64 fileSize = quint64(info.size());
    for (int64_t i = 0; i < tensors; ++i) {
        const quint64 offset = gguf_get_tensor_offset(ctx.get(), i);
        const quint64 size = gguf_get_tensor_size(ctx.get(), i);
        if (dataStart > fileSize || offset > fileSize - dataStart || size > fileSize - dataStart - offset)
            return QStringLiteral("tensor %1 reaches past the end of the file")
                .arg(QString::fromUtf8(gguf_get_tensor_name(ctx.get(), i)));
    }

    const int64_t archId = gguf_find_key(ctx.get(), "general.architecture");
    if (archId < 0 || gguf_get_kv_type(ctx.get(), archId) != GGUF_TYPE_STRING)
        return QStringLiteral("no architecture");
    const QByteArray arch = gguf_get_val_str(ctx.get(), archId);
    const auto key = [&](const char* name) { return arch + '.' + name; };
    if (!within(integer(ctx.get(), key("block_count")), 1, 4096)
        || !within(integer(ctx.get(), key("embedding_length")), 1, 1 << 20)
        || !within(integer(ctx.get(), key("context_length")), 1, qint64(1) << 24))
        return QStringLiteral("model dimensions out of range");
    // Attention heads may be given per layer; a single value must be usable.
    if (!isArray(ctx.get(), key("attention.head_count"))) {
        const auto heads = integer(ctx.get(), key("attention.head_count"));
        if (heads && !within(heads, 1, 1 << 16))
            return QStringLiteral("model dimensions out of range");
        const auto kvHeads = integer(ctx.get(), key("attention.head_count_kv"));
        if (heads && kvHeads && !isArray(ctx.get(), key("attention.head_count_kv"))
            && (!within(kvHeads, 1, *heads) || *heads % *kvHeads != 0))
            return QStringLiteral("model dimensions out of range");
    }
    return {};
}

} // namespace LanguageModelFile
