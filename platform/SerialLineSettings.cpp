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

#ifdef Q_OS_UNIX
termios InverterTermios(const termios& current) {
  termios t = current;
  const tcflag_t flow = t.c_cflag & CRTSCTS;
  const tcflag_t softFlow = t.c_iflag & (IXON | IXOFF | IXANY);
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL | flow;
  t.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF | IXANY);
  t.c_iflag |= softFlow;
  // With the descriptor non-blocking, "nothing yet" then reads as EAGAIN and
  // only a line that hung up reads as an end of file.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, B9600);
  ::cfsetospeed(&t, B9600);
  return t;
}
#endif

}  // namespace pel
