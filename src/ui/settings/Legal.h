#pragma once

#include <QString>

// The two legal documents, plain text built into the application; each is
// made once and kept.
namespace Legal {

const QString& privacy();
const QString& terms();

// The address both documents end with.
QString supportEmail();
// The product website's host name.
QString websiteHost();

} // namespace Legal
