#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The speech models the settings offer, each served by one ggml file on the
// model hub. A configured model name is only ever looked up here: it never
// becomes part of a path or an address itself.
namespace ModelCatalog {

struct Entry {
    QString name;          // the settings' model name, e.g. "base.en"
    QString fileName;      // local and remote file name
    QString hubPath;       // path below the hub address
    qint64 approxBytes = 0; // for the settings page's download label
    qint64 sizeBytes = 0;   // exact size when pinned, else 0 (then the server's length decides)
    QByteArray sha256;      // lower-case hex when pinned, else empty
    QByteArray sha1;        // lower-case hex when pinned, else empty
};

// The model name that selects the Parakeet engine.
inline constexpr const char* parakeetName = "parakeet-v2";
// The Whisper model that ships with the application.
inline constexpr const char* builtInName = "base.en";

const QList<Entry>& standard();
QUrl defaultHub();

} // namespace ModelCatalog
