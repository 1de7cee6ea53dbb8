#include "SerialLineSettings.h"

namespace pel {

SerialLineSettings InverterLineSettings() {
  return {QSerialPort::Baud9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop};
}

bool ApplyLineSettings(QSerialPort& port, const SerialLineSettings& s) {
  // Each setter is tried even after a refusal, so that the port ends up as
  // close to the wanted settings as the driver allows.
  bool ok = port.setBaudRate(s.baudRate);
  ok = port.setDataBits(s.dataBits) && ok;
  ok = port.setParity(s.parity) && ok;
  ok = port.setStopBits(s.stopBits) && ok;
  return ok;
}

}  // namespace pel
