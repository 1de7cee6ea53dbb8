#pragma once
// Words for a port that would not open: what the system said and, where we
// know it, what the technician can do about it, in the language of the texts
// handed in.

#include <QSerialPort>
#include <QString>

#include "link/SerialPort.h"
#include "text/Texts.h"

namespace pel {

enum class OpenFailureKind {
  NoSuchDevice,
  NotSerialPort,
  Directory,
  InUse,
  PermissionDenied,
  Other
};

// The device path a port name stands for ("ttyUSB0" is /dev/ttyUSB0).
QString PortSystemLocation(const QString& name);

// Qt folds "busy", "access denied" and "not a terminal" into few error codes
// on Unix, so the path itself is asked: does it exist, is it a device at all,
// may this user open it.
OpenFailureKind ClassifyOpenFailure(const QString& location, QSerialPort::SerialPortError error);

// The group that owns the device, by name where the system knows it ("dialout"
// on Debian); empty where groups do not apply.
QString OwningGroup(const QString& location);

PortFailure DescribeOpenFailure(const Texts& texts, const QString& name, OpenFailureKind kind,
                                const QString& systemText);

}  // namespace pel
