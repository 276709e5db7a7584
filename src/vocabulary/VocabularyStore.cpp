// The vocabulary file: reading, writing and the changes of the store.
#include "vocabulary/Vocabulary.h"

#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "text/TextUtil.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vocabulary {

namespace {

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

QString trimmedTerm(const QString& text)
{
    return TextUtil::trimmed(text, TextUtil::isSpaceOrTab);
}

QString lower(const QString& text)
{
    return TextUtil::toLower(text);
}

bool isArrayOfObjects(const QJsonArray& array)
{
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
}

// The reading rules of one stored object; nullopt without a usable term.
std::optional<VocabTerm> termFrom(const QJsonObject& object)
{
    const QJsonValue termValue = object.value(QLatin1String("term"));
    if (!termValue.isString())
        return std::nullopt;
    VocabTerm t;
    t.term = trimmedTerm(termValue.toString());
    if (t.term.isEmpty())
        return std::nullopt;
    const QJsonValue variants = object.value(QLatin1String("variants"));
    if (variants.isArray()) {
        const QJsonArray array = variants.toArray();
        const bool allStrings = std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); });
        if (allStrings) {
            for (const QJsonValue& v : array)
                t.variants.append(v.toString());
        }
    }
    t.source = object.value(QLatin1String("source")).toString() == QLatin1String("auto") ? QStringLiteral("auto")
                                                                                         : QStringLiteral("manual");
    const QJsonValue addedAt = object.value(QLatin1String("addedAt"));
    t.addedAt = addedAt.isDouble() ? addedAt.toDouble() : 0;
    const QJsonValue uses = object.value(QLatin1String("uses"));
    if (uses.isDouble()) {
        const double u = std::trunc(uses.toDouble());
        t.uses = u >= 9.2e18 ? std::numeric_limits<qint64>::max() : u <= -9.2e18 ? std::numeric_limits<qint64>::min() : qint64(u);
    }
    return t;
}

QList<VocabTerm> termsFrom(const QJsonArray& array)
{
    QList<VocabTerm> list;
    for (const QJsonValue& value : array) {
        if (auto t = termFrom(value.toObject()))
            list.append(*t);
    }
    return list;
}

QJsonArray arrayOf(const QList<VocabTerm>& terms)
{
    QJsonArray array;
    for (const VocabTerm& t : terms) {
        QJsonObject o {
            {QStringLiteral("term"), t.term},
            {QStringLiteral("variants"), QJsonArray::fromStringList(t.variants)},
            {QStringLiteral("source"), t.source},
        };
        if (t.addedAt > 0)
            o.insert(QStringLiteral("addedAt"), t.addedAt);
        if (t.uses > 0)
            o.insert(QStringLiteral("uses"), t.uses);
        array.append(o);
    }
    return array;
}

qsizetype indexOfTerm(const QList<VocabTerm>& list, const QString& lowered)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (lower(list[i].term) == lowered)
            return i;
    }
    return -1;
}

// a united with b, each distinct string once, in first-seen order.
QStringList united(const QStringList& a, const QStringList& b)
{
    QStringList out;
    QSet<QString> seen;
    for (const QStringList* list : {&a, &b}) {
        for (const QString& s : *list) {
            if (!seen.contains(s)) {
                seen.insert(s);
                out.append(s);
            }
        }
    }
    return out;
}

// Longer than a term or variant may be: the one limit of adding,
// learning, editing and importing, so whatever is stored exports and
// imports again.
bool tooLong(const QString& text)
{
    return TextUtil::graphemeCount(text) > maxTermLength;
}

// The variants trimmed, without blank or over-long ones.
QStringList cleaned(const QStringList& variants)
{
    QStringList out;
    for (const QString& v : variants) {
        const QString t = trimmedTerm(v);
        if (!t.isEmpty() && !tooLong(t))
            out.append(t);
    }
    return out;
}

// No more variants than an import takes: the first ones are kept.
QStringList capped(QStringList variants)
{
    if (variants.size() > maxVariantsPerTerm)
        variants.resize(maxVariantsPerTerm);
    return variants;
}

} // namespace

QString filePath()
{
    return DataFolder::file(QStringLiteral("vocabulary.json"));
}

QList<VocabTerm> decode(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || !isArrayOfObjects(doc.array()))
        return {};
    return termsFrom(doc.array());
}

std::optional<QByteArray> encode(const QList<VocabTerm>& terms)
{
    return QJsonDocument(arrayOf(terms)).toJson(QJsonDocument::Indented);
}

QList<VocabTerm> load()
{
    const QString path = filePath();
    const JsonFile::ArrayResult file = JsonFile::readArray(path);
    if (file.status != JsonFile::ReadStatus::Ok)
        return {};
    if (!isArrayOfObjects(file.array)) {
        // Not a vocabulary: keep it from being overwritten by the next save.
        JsonFile::moveAside(path);
        return {};
    }
    return termsFrom(file.array);
}

void save(const QList<VocabTerm>& terms)
{
    if (JsonFile::keepBeforeDropping(filePath(), [](const QJsonArray& a) { return termsFrom(a).size(); }))
        JsonFile::write(filePath(), arrayOf(terms));
}

QList<VocabTerm> add(const QString& term, const QStringList& variants, const QString& source)
{
    const QString spelling = trimmedTerm(term);
    if (spelling.isEmpty() || tooLong(spelling))
        return load();
    QList<VocabTerm> list = load();
    const QStringList fresh = cleaned(variants);
    const qsizetype at = indexOfTerm(list, lower(spelling));
    if (at < 0) {
        list.append({spelling, capped(fresh), source, now(), 0});
    } else {
        VocabTerm& old = list[at];
        old.term = spelling;
        old.variants = capped(united(old.variants, fresh));
        if (source == QLatin1String("manual"))
            old.source = source;
        if (!(old.addedAt > 0))
            old.addedAt = now();
    }
    save(list);
    return list;
}

QList<VocabTerm> remove(const QString& term)
{
    const QString lowered = lower(trimmedTerm(term));
    QList<VocabTerm> list = load();
    list.removeIf([&](const VocabTerm& t) { return lower(t.term) == lowered; });
    save(list);
    return list;
}

QList<VocabTerm> edit(const QString& oldTerm, const QString& newTerm, const QStringList& variants)
{
    QList<VocabTerm> list = load();
    const QString oldLower = lower(oldTerm);
    const qsizetype at = indexOfTerm(list, oldLower);
    if (at < 0)
        return list;
    const QString spelling = trimmedTerm(newTerm);
    if (spelling.isEmpty() || tooLong(spelling))
        return list;
    const QString newLower = lower(spelling);
    if (newLower != oldLower && indexOfTerm(list, newLower) >= 0)
        return list;
    VocabTerm& entry = list[at];
    entry.term = spelling;
    entry.variants = capped(united(cleaned(variants), {}));
    if (!(entry.addedAt > 0))
        entry.addedAt = now();
    save(list);
    return list;
}

void removeVariant(const QString& term, const QString& variant)
{
    QList<VocabTerm> list = load();
    const qsizetype at = indexOfTerm(list, lower(term));
    if (at < 0)
        return;
    const QString gone = lower(variant);
    VocabTerm& entry = list[at];
    entry.variants.removeIf([&](const QString& v) { return lower(v) == gone; });
    if (entry.variants.isEmpty() && entry.source == QLatin1String("auto"))
        list.removeAt(at);
    save(list);
}

void recordUsage(const QStringList& names)
{
    if (names.isEmpty())
        return;
    QSet<QString> wanted;
    for (const QString& n : names)
        wanted.insert(lower(n));
    QList<VocabTerm> list = load();
    bool changed = false;
    for (VocabTerm& t : list) {
        if (wanted.contains(lower(t.term))) {
            ++t.uses;
            changed = true;
        }
    }
    if (changed)
        save(list);
}

std::optional<QByteArray> readImportFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Couldn\u2019t read that file.");
        return std::nullopt;
    }
    // Read one byte past the limit to tell a file at the limit from a larger one.
    const QByteArray bytes = f.read(maxImportBytes + 1);
    if (bytes.size() > maxImportBytes) {
        if (error)
            *error = QStringLiteral("That file is too large to be a dictionary export (over 4 MB).");
        return std::nullopt;
    }
    return bytes;
}

ImportResult importChecked(const QByteArray& bytes)
{
    if (bytes.size() > maxImportBytes)
        return {std::nullopt, QStringLiteral("That file is too large to be a dictionary export (over 4 MB).")};
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || !isArrayOfObjects(doc.array()))
        return {std::nullopt, QStringLiteral("Nothing to import: the file is not a dictionary export.")};
    // Leave out the entries no store operation could have written; a blank
    // variant is dropped, as the store drops it on every write.
    ImportResult result;
    ImportSkipped& skipped = result.skipped;
    QList<VocabTerm> imported;
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject o = value.toObject();
        const QJsonValue term = o.value(QLatin1String("term"));
        if (!term.isString()) {
            ++skipped.noTerm;
            continue;
        }
        const QString t = trimmedTerm(term.toString());
        if (t.isEmpty()) {
            ++skipped.emptyTerm;
            continue;
        }
        if (tooLong(t)) {
            ++skipped.longTerm;
            continue;
        }
        const QJsonArray variants = o.value(QLatin1String("variants")).toArray();
        if (variants.size() > maxVariantsPerTerm) {
            ++skipped.manyVariants;
            continue;
        }
        const bool longVariant = std::any_of(variants.begin(), variants.end(), [](const QJsonValue& v) {
            return v.isString() && tooLong(v.toString());
        });
        if (longVariant) {
            ++skipped.longVariant;
            continue;
        }
        if (std::optional<VocabTerm> entry = termFrom(o)) {
            entry->variants.removeIf([](const QString& v) { return trimmedTerm(v).isEmpty(); });
            imported.append(*entry);
        }
    }
    if (imported.isEmpty()) {
        result.changed = 0;
        return result;
    }

    QList<VocabTerm> list = load();
    int count = 0;
    const double t = now();
    for (VocabTerm entry : imported) {
        const qsizetype at = indexOfTerm(list, lower(entry.term));
        if (at < 0) {
            if (!(entry.addedAt > 0))
                entry.addedAt = t;
            list.append(entry);
            ++count;
            continue;
        }
        VocabTerm& stored = list[at];
        const QStringList variants = capped(united(stored.variants, entry.variants));
        const bool eitherManual = stored.source == QLatin1String("manual") || entry.source == QLatin1String("manual");
        const QString source = eitherManual ? QStringLiteral("manual") : QStringLiteral("auto");
        if (variants.size() == stored.variants.size() && source == stored.source)
            continue;
        const double a = stored.addedAt > 0 ? stored.addedAt : t;
        const double b = entry.addedAt > 0 ? entry.addedAt : t;
        stored.variants = variants;
        stored.source = source;
        stored.addedAt = std::min(a, b);
        stored.uses = std::max(stored.uses, entry.uses);
        ++count;
    }
    save(list);
    result.changed = count;
    return result;
}

std::optional<int> importMerging(const QByteArray& bytes)
{
    return importChecked(bytes).changed;
}

} // namespace Vocabulary
