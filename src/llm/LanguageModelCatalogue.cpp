#include "llm/LanguageModelCatalogue.h"

namespace LanguageModelCatalogue {

QString defaultBaseUrl()
{
    return QStringLiteral("https://huggingface.co/");
}

QList<Entry> all()
{
    // Each file is pinned where its publisher lists size and SHA-256 (the
    // model hub's record of the file), and fetched from a fixed revision of
    // the repository so that the pin stays true. An entry without a pinned
    // digest is checked against the length the server announces and the
    // GGUF structure of the whole file (every tensor inside it, sane shape
    // values) before it is used.
    return {
        {QStringLiteral("qwen2.5-1.5b-instruct-q4_k_m"),
         QStringLiteral("qwen2.5-1.5b-instruct-q4_k_m.gguf"),
         QStringLiteral("Qwen/Qwen2.5-1.5B-Instruct-GGUF/resolve/91cad51170dc346986eccefdc2dd33a9da36ead9/"
                        "qwen2.5-1.5b-instruct-q4_k_m.gguf"),
         QStringLiteral("Apache-2.0"),
         1'117'320'736,
         "6a1a2eb6d15622bf3c96857206351ba97e1af16c30d7a74ee38970e434e9407e"},
    };
}

const Entry& defaultModel()
{
    static const Entry entry = all().first();
    return entry;
}

} // namespace LanguageModelCatalogue
