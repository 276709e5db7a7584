#include "llm/LanguageModelCatalogue.h"

namespace LanguageModelCatalogue {

QString defaultBaseUrl()
{
    return QStringLiteral("https://huggingface.co/");
}

QList<Entry> all()
{
    // Size and checksum are filled in once they are pinned from the
    // publisher's listing; until then the file is checked for a loadable
    // GGUF header only.
    return {
        {QStringLiteral("qwen2.5-1.5b-instruct-q4_k_m"),
         QStringLiteral("qwen2.5-1.5b-instruct-q4_k_m.gguf"),
         QStringLiteral("Qwen/Qwen2.5-1.5B-Instruct-GGUF/resolve/main/qwen2.5-1.5b-instruct-q4_k_m.gguf"),
         QStringLiteral("Apache-2.0"),
         0,
         {}},
    };
}

const Entry& defaultModel()
{
    static const Entry entry = all().first();
    return entry;
}

} // namespace LanguageModelCatalogue
