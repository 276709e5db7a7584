#include "storage/Config.h"

#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "storage/JsonNumbers.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace {

void readString(const QJsonObject& o, const char* key, QString& field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
}

void readBool(const QJsonObject& o, const char* key, bool& field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool())
        field = v.toBool();
}

void readExactInteger(const QJsonObject& o, const char* key, qint64& field)
{
    if (const auto n = JsonNumbers::exactInteger(o.value(QLatin1String(key))))
        field = *n;
}

void readAnyNumber(const QJsonObject& o, const char* key, qint64& field)
{
    if (const auto n = JsonNumbers::truncatedInteger(o.value(QLatin1String(key))))
        field = *n;
}

void readDouble(const QJsonObject& o, const char* key, double& field)
{
    if (const auto d = JsonNumbers::finiteDouble(o.value(QLatin1String(key))))
        field = *d;
}

void readStringList(const QJsonObject& o, const char* key, QStringList& field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return;
    QStringList list;
    for (const QJsonValue& element : v.toArray()) {
        if (!element.isString())
            return; // one non-string element rejects the whole list
        list.append(element.toString());
    }
    field = list;
}

} // namespace

QString Config::path()
{
    return DataFolder::file(QStringLiteral("config.json"));
}

QJsonObject Config::raw()
{
    return JsonFile::readObject(path()).object;
}

namespace {

std::optional<std::pair<qint64, qint64>> defaultHotKey;

} // namespace

void Config::setDefaultHotKey(qint64 code, qint64 modifiers)
{
    defaultHotKey = {code, modifiers};
}

Config Config::decode(const QJsonObject& o)
{
    Config c;
    if (defaultHotKey)
        std::tie(c.hotKeyCode, c.hotKeyModifiers) = *defaultHotKey;
    readString(o, "whisperlineModel", c.whisperModel);
    readString(o, "cleanupMode", c.cleanupMode);
    readString(o, "customCleanupPrompt", c.customCleanupPrompt);
    readExactInteger(o, "macHotKeyCode", c.hotKeyCode);
    readExactInteger(o, "macHotKeyModifiers", c.hotKeyModifiers);
    readBool(o, "autoStopOnSilence", c.autoStopOnSilence);
    readAnyNumber(o, "silenceStopMs", c.silenceStopMs);
    readAnyNumber(o, "typingWpm", c.typingWpm);
    // A typing speed outside what people type would turn every figure
    // measured against it into nonsense (or a negative time saved).
    c.typingWpm = std::clamp<qint64>(c.typingWpm, minTypingWpm, maxTypingWpm);
    readBool(o, "keepTrainingAudio", c.keepTrainingAudio);
    readString(o, "inputDeviceUID", c.inputDeviceUID);
    readString(o, "inputDeviceName", c.inputDeviceName);
    readBool(o, "muteWhileDictating", c.muteWhileDictating);
    readBool(o, "soundCues", c.soundCues);
    readBool(o, "logTraining", c.logTraining);
    readBool(o, "hideDockIcon", c.hideDockIcon);
    readDouble(o, "lastLaunchAt", c.lastLaunchAt);
    readBool(o, "onboarded", c.onboarded);
    readString(o, "industry", c.industry);
    readBool(o, "autoLearnEdits", c.autoLearnEdits);
    readBool(o, "contextTone", c.contextTone);
    readBool(o, "perAppStyles", c.perAppStyles);
    readAnyNumber(o, "shortDictationMs", c.shortDictationMs);
    readBool(o, "translateEnabled", c.translateEnabled);
    readString(o, "translateLang", c.translateLang);
    readExactInteger(o, "askHotKeyCode", c.askHotKeyCode);
    readExactInteger(o, "askHotKeyModifiers", c.askHotKeyModifiers);
    readExactInteger(o, "translateHotKeyCode", c.translateHotKeyCode);
    readExactInteger(o, "translateHotKeyModifiers", c.translateHotKeyModifiers);
    readBool(o, "checkForUpdates", c.checkForUpdates);
    readBool(o, "betaUpdates", c.betaUpdates);
    readString(o, "spellingVariant", c.spellingVariant);
    readBool(o, "saveHistory", c.saveHistory);
    readBool(o, "hudLivePreview", c.hudLivePreview);
    readBool(o, "spokenPunctuation", c.spokenPunctuation);
    readBool(o, "lowercaseFirst", c.lowercaseFirst);
    readBool(o, "noTrailingPeriod", c.noTrailingPeriod);
    readString(o, "autoSubmitModifier", c.autoSubmitModifier);
    readExactInteger(o, "pasteLastHotKeyCode", c.pasteLastHotKeyCode);
    readExactInteger(o, "pasteLastHotKeyModifiers", c.pasteLastHotKeyModifiers);
    readExactInteger(o, "styleHotKeyCode", c.styleHotKeyCode);
    readExactInteger(o, "styleHotKeyModifiers", c.styleHotKeyModifiers);
    readString(o, "previousCleanupMode", c.previousCleanupMode);
    readStringList(o, "wordPacks", c.wordPacks);
    readBool(o, "accessibilitySkipped", c.accessibilitySkipped);
    return c;
}

void Config::set(const QString& key, const QJsonValue& value)
{
    QJsonObject object = raw();
    object.insert(key, value);
    JsonFile::write(path(), object);
}
