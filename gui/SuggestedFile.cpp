/*
 * Works out folders and names for file dialogs, making the tool's folder on the way when it is
 * missing.
 */
#include "SuggestedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pel {

QString OfferedFolder(const QString& folder) {
  // mkpath also succeeds for a folder that already exists, so only a real failure falls back.
  if (folder.isEmpty() || !QDir().mkpath(folder))
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return folder;
}

QString SuggestedFile(const QString& folder, const QString& stem, const QString& suffix,
                      const QDateTime& at) {
  const QString where = OfferedFolder(folder);
  return QDir(where).filePath(
      QStringLiteral("%1-%2.%3").arg(stem, at.toString(QStringLiteral("yyyyMMdd-HHmmss")), suffix));
}

QString WithSuffix(const QString& path, const QString& suffix) {
  // "log" becomes "log.csv", while "log.txt" keeps its own suffix.
  return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

}  // namespace pel
