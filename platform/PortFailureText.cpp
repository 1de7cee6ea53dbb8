#include "PortFailureText.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pel {

QString PortSystemLocation(const QString& name) {
#ifdef Q_OS_UNIX
  if (name.startsWith(u'/') || name.startsWith(u"./") || name.startsWith(u"../")) return name;
  return QStringLiteral("/dev/") + name;
#else
  return name;
#endif
}

OpenFailureKind ClassifyOpenFailure(const QString& location, QSerialPort::SerialPortError error) {
#ifdef Q_OS_UNIX
  (void)error;
  const QByteArray path = QFile::encodeName(location);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return OpenFailureKind::NoSuchDevice;
  if (::access(path.constData(), R_OK | W_OK) != 0) return OpenFailureKind::PermissionDenied;
  return OpenFailureKind::InUse;
#else
  (void)location;
  // Windows opens a COM port exclusively: access denied means another program holds it.
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return OpenFailureKind::NoSuchDevice;
    case QSerialPort::PermissionError:
      return OpenFailureKind::InUse;
    default:
      return OpenFailureKind::Other;
  }
#endif
}

QString OwningGroup(const QString& location) {
#ifdef Q_OS_UNIX
  struct stat st {};
  if (::stat(QFile::encodeName(location).constData(), &st) != 0) return {};
  if (const struct group* g = ::getgrgid(st.st_gid)) return QString::fromLocal8Bit(g->gr_name);
  return QString::number(st.st_gid);
#else
  (void)location;
  return {};
#endif
}

PortFailure DescribeOpenFailure(const QString& name, OpenFailureKind kind,
                                const QString& systemText) {
  const QString location = PortSystemLocation(name);
  QString reason;
  QString remedy;
  switch (kind) {
    case OpenFailureKind::NoSuchDevice:
      reason = QStringLiteral("There is no device %1.").arg(location);
      remedy = QStringLiteral(
          "Check the cable and the USB adapter, and choose the port from the list of the "
          "port field.");
      break;
    case OpenFailureKind::InUse:
      reason = QStringLiteral("%1 is in use by another program.").arg(location);
      remedy =
          QStringLiteral("Close the other program that holds the port, then press Start again.");
      break;
    case OpenFailureKind::PermissionDenied: {
      reason = QStringLiteral("Permission denied on %1.").arg(location);
      const QString group = OwningGroup(location);
      remedy = QStringLiteral(
                   "Your user must be a member of the group \"%1\" that owns the device: "
                   "sudo usermod -aG %1 $USER, then log out and in again.")
                   .arg(group.isEmpty() ? QStringLiteral("dialout") : group);
      break;
    }
    case OpenFailureKind::Other:
      reason = QStringLiteral("%1 could not be opened.").arg(location);
      break;
  }
  if (!systemText.isEmpty()) reason += QStringLiteral(" (") + systemText + QStringLiteral(")");
  return {reason.toStdString(), remedy.toStdString()};
}

}  // namespace pel
