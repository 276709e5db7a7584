#include "platform/ActiveKeyboardLayout.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

#include <gio/gio.h>

namespace ActiveKeyboardLayout {

namespace {

using Sources = QList<QPair<QString, QString>>;

Sources sourcesOf(GSettings* settings, const char* key)
{
    Sources out;
    GVariant* value = g_settings_get_value(settings, key);
    if (!value)
        return out;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("a(ss)"))) {
        GVariantIter iter;
        g_variant_iter_init(&iter, value);
        const gchar* type = nullptr;
        const gchar* id = nullptr;
        while (g_variant_iter_next(&iter, "(&s&s)", &type, &id))
            out.append({QString::fromUtf8(type), QString::fromUtf8(id)});
    }
    g_variant_unref(value);
    return out;
}

// GNOME's settings, where their schema is installed (asking for a
// missing one would end the program).
std::optional<Layout> gnome()
{
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    GSettingsSchema* schema
        = schemas ? g_settings_schema_source_lookup(schemas, "org.gnome.desktop.input-sources", TRUE) : nullptr;
    if (!schema)
        return std::nullopt;
    const bool complete = g_settings_schema_has_key(schema, "sources") && g_settings_schema_has_key(schema, "mru-sources");
    g_settings_schema_unref(schema);
    if (!complete)
        return std::nullopt;
    GSettings* settings = g_settings_new("org.gnome.desktop.input-sources");
    const std::optional<Layout> out = gnomeCurrent(sourcesOf(settings, "sources"), sourcesOf(settings, "mru-sources"));
    g_object_unref(settings);
    return out;
}

// KWin's own layout switcher (only there while it has more than one).
std::optional<Layout> kde()
{
    const QString service = QStringLiteral("org.kde.keyboard");
    const QString path = QStringLiteral("/Layouts");
    const QString interface = QStringLiteral("org.kde.KeyboardLayouts");
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto ask = [&](const QString& method) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
        call.setAutoStartService(false); // only a running KWin says
        return bus.call(call, QDBus::Block, 500);
    };
    const QDBusMessage index = ask(QStringLiteral("getLayout"));
    if (index.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    const QDBusMessage list = ask(QStringLiteral("getLayoutsList"));
    if (index.type() != QDBusMessage::ReplyMessage || list.type() != QDBusMessage::ReplyMessage
        || index.arguments().isEmpty() || list.arguments().isEmpty())
        return std::nullopt;
    const uint current = index.arguments().first().toUInt();
    // a(sss): short name, variant, display name.
    const QDBusArgument layouts = list.arguments().first().value<QDBusArgument>();
    std::optional<Layout> out;
    layouts.beginArray();
    for (uint i = 0; !layouts.atEnd(); ++i) {
        QString name, variant, shown;
        layouts.beginStructure();
        layouts >> name >> variant >> shown;
        layouts.endStructure();
        if (i == current && !name.isEmpty())
            out = Layout {name, variant};
    }
    layouts.endArray();
    return out;
}

} // namespace

std::optional<Layout> gnomeCurrent(const Sources& sources, const Sources& mostRecentlyUsed)
{
    std::optional<QPair<QString, QString>> source;
    for (const auto& used : mostRecentlyUsed) {
        if (sources.contains(used)) {
            source = used;
            break;
        }
    }
    if (!source && !sources.isEmpty())
        source = sources.first();
    if (!source || source->first != QLatin1String("xkb") || source->second.isEmpty())
        return std::nullopt;
    // "us+intl": the layout, then its variant.
    const qsizetype plus = source->second.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return Layout {source->second, {}};
    return Layout {source->second.left(plus), source->second.mid(plus + 1)};
}

std::optional<Layout> current()
{
    if (const std::optional<Layout> layout = kde())
        return layout;
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        return gnome();
    return std::nullopt;
}

} // namespace ActiveKeyboardLayout
