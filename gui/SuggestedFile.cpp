#include "SuggestedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pel {

QString SuggestedFile(const QString& folder, const QString& stem, const QString& suffix,
                      const QDateTime& at) {
  const QString where = folder.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : folder;
  return QDir(where).filePath(
      QStringLiteral("%1-%2.%3").arg(stem, at.toString(QStringLiteral("yyyyMMdd-HHmmss")), suffix));
}

QString WithSuffix(const QString& path, const QString& suffix) {
  return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

}  // namespace pel
