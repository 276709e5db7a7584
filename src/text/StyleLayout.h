#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The layouts of three cleanup styles: an e-mail gets a greeting line,
// paragraphs and a sign-off block; a chat message loses its final full stop;
// a one-line entry becomes a single line.
class StyleLayout {
public:
    enum class Kind { email, chat, oneLine };

    constexpr StyleLayout(Kind kind) : m_kind(kind) { }

    // The layout of a cleanup-style id ("email", "chat", "one-line"); none
    // for every other id.
    static std::optional<StyleLayout> fromRawValue(const QString& rawValue);
    static const QList<StyleLayout>& allCases();

    Kind kind() const { return m_kind; }
    QString rawValue() const;

    QString apply(const QString& text) const;

    // The e-mail layout.
    static QString email(const QString& text);

    friend bool operator==(StyleLayout a, StyleLayout b) { return a.m_kind == b.m_kind; }
    friend bool operator!=(StyleLayout a, StyleLayout b) { return a.m_kind != b.m_kind; }
    friend size_t qHash(StyleLayout layout, size_t hashSeed = 0) { return qHash(layout.rawValue(), hashSeed); }

private:
    Kind m_kind;
};
