#pragma once
// The inverter's line settings in Qt's terms. Kept apart from the port so that
// the mapping can be checked on its own: a pseudo-terminal accepts any rate and
// forces 8N1, so a wrong mapping would never show over one.

#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace pel {

struct SerialLineSettings {
  qint32 baudRate;
  QSerialPort::DataBits dataBits;
  QSerialPort::Parity parity;
  QSerialPort::StopBits stopBits;
};

// 9600 baud, 8 data bits, no parity, 1 stop bit.
SerialLineSettings InverterLineSettings();

// Applies the settings to an open (or not yet open) port; false when the
// driver refuses one of them. Flow control and the modem lines stay as the
// driver has them.
bool ApplyLineSettings(QSerialPort& port, const SerialLineSettings& settings);

#ifdef Q_OS_UNIX
// The same settings for a terminal descriptor, made from the ones it has:
// raw bytes both ways (no line editing, echo, signals or CR/LF rewriting),
// receiver on, modem status lines ignored, a read returns as soon as one
// byte is there (on a non-blocking descriptor it never waits). Flow control
// stays as the driver has it.
termios InverterTermios(const termios& current);
#endif

}  // namespace pel
