#include "speech/ModelCatalog.h"

namespace ModelCatalog {

// Sizes are approximate (what the hub lists). The Whisper files the upstream
// project publishes carry its SHA-1 sums; the others are checked against the
// server's length and the file structure only.
const QList<Entry>& standard()
{
    static const QList<Entry> entries {
        { QStringLiteral("base.en"), QStringLiteral("ggml-base.en.bin"),
          QStringLiteral("ggerganov/whisper.cpp/resolve/main/ggml-base.en.bin"),
          148'000'000, 0, {}, "137c40403d78fd54d454da0f9bd998f78703390c" },
        { QStringLiteral("small.en"), QStringLiteral("ggml-small.en.bin"),
          QStringLiteral("ggerganov/whisper.cpp/resolve/main/ggml-small.en.bin"),
          488'000'000, 0, {}, "db8a495a91d927739e50b3fc1cc4c6b8f6c2d022" },
        { QStringLiteral("distil-whisper_distil-large-v3_turbo"), QStringLiteral("ggml-distil-large-v3.bin"),
          QStringLiteral("distil-whisper/distil-large-v3-ggml/resolve/main/ggml-distil-large-v3.bin"),
          1'520'000'000, 0, {} },
        { QStringLiteral("large-v3"), QStringLiteral("ggml-large-v3.bin"),
          QStringLiteral("ggerganov/whisper.cpp/resolve/main/ggml-large-v3.bin"),
          3'100'000'000, 0, {}, "ad82bf6a9043ceed055076d0fd39f5f186ff8062" },
        { QStringLiteral("parakeet-v2"), QStringLiteral("ggml-parakeet-tdt-0.6b-v2-q8_0.bin"),
          QStringLiteral("ggerganov/whisper.cpp/resolve/main/ggml-parakeet-tdt-0.6b-v2-q8_0.bin"),
          700'000'000, 0, {} },
    };
    return entries;
}

QUrl defaultHub()
{
    return QUrl(QStringLiteral("https://huggingface.co"));
}

} // namespace ModelCatalog
