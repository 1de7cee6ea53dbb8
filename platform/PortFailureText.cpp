#include "PortFailureText.h"

#include <QFileInfo>

#include "text/FillIn.h"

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
  const QByteArray path = QFile::encodeName(location);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return OpenFailureKind::NoSuchDevice;
  // A regular file or a folder opens (or fails) for reasons of its own; it is
  // never a port in use.
  if (S_ISDIR(st.st_mode)) return OpenFailureKind::Directory;
  if (!S_ISCHR(st.st_mode)) return OpenFailureKind::NotSerialPort;
  if (::access(path.constData(), R_OK | W_OK) != 0) return OpenFailureKind::PermissionDenied;
  switch (error) {
    case QSerialPort::PermissionError:  // busy, or its lock file is held
      return OpenFailureKind::InUse;
    case QSerialPort::UnsupportedOperationError:  // a device that is no terminal
      return OpenFailureKind::NotSerialPort;
    case QSerialPort::DeviceNotFoundError:  // gone between the open and the look
      return OpenFailureKind::NoSuchDevice;
    default:
      return OpenFailureKind::Other;
  }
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

namespace {

// Which of our texts say what happened and what to do, by kind.
struct KindTexts {
  OpenFailureKind kind;
  size_t reason;
  size_t remedy;  // kNoRemedy: nothing the technician can do that we know of
};
constexpr size_t kNoRemedy = tooltext::kCount;
constexpr KindTexts kKindTexts[] = {
    {OpenFailureKind::NoSuchDevice, tooltext::kPortMissing, tooltext::kPortMissingRemedy},
    {OpenFailureKind::NotSerialPort, tooltext::kPortNotSerial, tooltext::kPortNotSerialRemedy},
    {OpenFailureKind::Directory, tooltext::kPortDirectory, tooltext::kPortDirectoryRemedy},
    {OpenFailureKind::InUse, tooltext::kPortInUse, tooltext::kPortInUseRemedy},
    {OpenFailureKind::PermissionDenied, tooltext::kPortPermission, tooltext::kPortPermissionRemedy},
    {OpenFailureKind::Other, tooltext::kPortNotOpened, kNoRemedy},
};

}  // namespace

PortFailure DescribeOpenFailure(const Texts& texts, const QString& name, OpenFailureKind kind,
                                const QString& systemText) {
  const std::string location = PortSystemLocation(name).toStdString();
  const KindTexts* row = &kKindTexts[std::size(kKindTexts) - 1];
  for (const KindTexts& k : kKindTexts)
    if (k.kind == kind) row = &k;
  std::string group;
  if (kind == OpenFailureKind::PermissionDenied) {
    group = OwningGroup(QString::fromStdString(location)).toStdString();
    if (group.empty()) group = "dialout";
  }
  std::string reason = FillIn(texts.sToolText[row->reason], {location});
  const std::string remedy = row->remedy == kNoRemedy
                                 ? std::string()
                                 : FillIn(texts.sToolText[row->remedy], {group, group});
  if (!systemText.isEmpty()) reason += " (" + systemText.toStdString() + ")";
  return {reason, remedy};
}

}  // namespace pel
