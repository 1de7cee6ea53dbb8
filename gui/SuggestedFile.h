#pragma once
// Where the trend's save dialogs start: the tool's documents folder (where
// its self-test reports and PDFs go), with a name that tells when the file
// was made, so that one evening's log or picture never takes another's name.

#include <QDateTime>
#include <QString>

namespace pel {

// `folder`/`stem`-yyyyMMdd-HHmmss.`suffix`; without a folder, the user's documents.
QString SuggestedFile(const QString& folder, const QString& stem, const QString& suffix,
                      const QDateTime& at = QDateTime::currentDateTime());

// A name the user typed without a suffix gets `suffix` ("csv", "png", "pdf").
QString WithSuffix(const QString& path, const QString& suffix);

}  // namespace pel
