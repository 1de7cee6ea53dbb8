#pragma once
// Words for a port that would not open: what the system said and, where we
// know it, what the technician can do about it.

#include <QSerialPort>
#include <QString>

#include "link/SerialPort.h"

namespace pel {

enum class OpenFailureKind { NoSuchDevice, InUse, PermissionDenied, Other };

// The device path a port name stands for ("ttyUSB0" is /dev/ttyUSB0).
QString PortSystemLocation(const QString& name);

// Qt folds "busy" and "access denied" into one error code on Unix, so the
// device itself is asked: does it exist, may this user open it.
OpenFailureKind ClassifyOpenFailure(const QString& location, QSerialPort::SerialPortError error);

// The group that owns the device, by name where the system knows it ("dialout"
// on Debian); empty where groups do not apply.
QString OwningGroup(const QString& location);

PortFailure DescribeOpenFailure(const QString& name, OpenFailureKind kind,
                                const QString& systemText);

}  // namespace pel
