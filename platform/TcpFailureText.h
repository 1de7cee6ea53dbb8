#pragma once
// Words for a serial device server that cannot be reached or was lost: what
// happened and what the technician can do, in the language of the texts
// handed in. Each way a connection fails has its own, so that a refused port,
// a mistyped host, a dead network and a cable pulled mid-run are never one
// "COM Open Fail".

#include <QAbstractSocket>
#include <QString>

#include "link/SerialPort.h"
#include "text/Texts.h"

namespace pel {

enum class TcpFailureKind {
  BadName,      // not tcp://HOST:PORT
  Refused,      // the host answered: nothing listens on the port
  UnknownHost,  // the name is not known
  Unreachable,  // no route, or the network is down
  TimedOut,     // nothing answered within the connect's bound
  Lost,         // it was connected and the connection ended
  Other,
};

// How Qt's report of a failed socket reads for us. `wasConnected`: the
// connection had been made (every failure then loses it).
TcpFailureKind ClassifyTcpFailure(QAbstractSocket::SocketError error, bool wasConnected);

// `where` is HOST:PORT (the host alone for an unknown host); `seconds` the
// connect's bound, for a time-out; `systemText` what the system said, added
// in brackets where it says more than our text.
PortFailure DescribeTcpFailure(const Texts& texts, TcpFailureKind kind, const QString& where,
                               const QString& host, int seconds, const QString& systemText);

}  // namespace pel
