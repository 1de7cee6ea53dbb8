// pellator-cli ports: the serial ports the system reports. Pseudo-terminals
// (the simulator's among them) are never listed by the system; --port takes
// any device path all the same.

#include <QSerialPortInfo>
#include <cstdio>

#include "CliSession.h"
#include "Commands.h"
#include "OperationReport.h"

namespace pel::cli {
namespace {

// Pads to four digits, so 0x403 becomes "0403". An unknown id gives an empty string, which keeps
// it distinct from a real 0000. Four digits and the terminator fit the buffer.
std::string Hex4(bool known, quint16 id) {
  if (!known) return "";
  char text[8];
  std::snprintf(text, sizeof text, "%04x", id);
  return text;
}

}  // namespace

// Works from the system's list alone: no session is created and no port is opened.
int RunPorts(CliOptions& options) {
  if (!options.args.empty()) return UsageError("ports", "unexpected argument " + options.args[0]);
  const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
  if (options.json) {
    std::string out = "{\"ports\":[";
    for (qsizetype i = 0; i < ports.size(); ++i) {
      const QSerialPortInfo& p = ports[i];
      // The comma goes before every entry but the first, so no ports at all still gives a valid
      // empty array.
      out += (i ? "," : "");
      out += "{\"name\":" + JsonString(p.systemLocation().toStdString()) +
             ",\"description\":" + JsonString(p.description().toStdString()) +
             ",\"manufacturer\":" + JsonString(p.manufacturer().toStdString()) +
             ",\"vendor\":" + JsonString(Hex4(p.hasVendorIdentifier(), p.vendorIdentifier())) +
             ",\"product\":" + JsonString(Hex4(p.hasProductIdentifier(), p.productIdentifier())) +
             "}";
    }
    std::printf("%s]}\n", out.c_str());
    return exitcode::kOk;
  }
  // The notice goes to the error stream, leaving standard output empty for a script. Finding no
  // ports still counts as success.
  if (ports.isEmpty()) std::fprintf(stderr, "No serial ports reported by the system.\n");
  for (const QSerialPortInfo& p : ports) {
    std::string line = p.systemLocation().toStdString();
    if (!p.description().isEmpty()) line += "  " + p.description().toStdString();
    if (!p.manufacturer().isEmpty()) line += " (" + p.manufacturer().toStdString() + ")";
    // One known id is enough to show the USB part; the unknown one stays blank beside the colon,
    // as in "0403:".
    if (p.hasVendorIdentifier() || p.hasProductIdentifier())
      line += "  USB " + Hex4(p.hasVendorIdentifier(), p.vendorIdentifier()) + ":" +
              Hex4(p.hasProductIdentifier(), p.productIdentifier());
    std::printf("%s\n", line.c_str());
  }
  return exitcode::kOk;
}

}  // namespace pel::cli
