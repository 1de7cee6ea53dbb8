#pragma once
// Where the trend's save dialogs start: the tool's documents folder (where
// its self-test reports and PDFs go), with a name that tells when the file
// was made, so that one evening's log or picture never takes another's name.

#include <QDateTime>
#include <QString>

namespace pel {

// The folder a file dialog opens in: `folder`, made when it does not exist
// yet (an installed copy's documents folder comes with its first file, and a
// dialog asked for a missing folder opens in the current one instead); the
// user's documents when none is given or it cannot be made.
QString OfferedFolder(const QString& folder);

// `folder`/`stem`-yyyyMMdd-HHmmss.`suffix`, in OfferedFolder(folder).
QString SuggestedFile(const QString& folder, const QString& stem, const QString& suffix,
                      const QDateTime& at = QDateTime::currentDateTime());

// A name the user typed without a suffix gets `suffix` ("csv", "png", "pdf").
QString WithSuffix(const QString& path, const QString& suffix);

}  // namespace pel
