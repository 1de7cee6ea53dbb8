#pragma once
// A port name that stands for a serial device server: "tcp://HOST:PORT". The
// server carries the line's bytes unchanged over one TCP connection, so the
// name is all that tells it from a serial device.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pel {

struct TcpAddress {
  std::string host;  // a name, a dotted IPv4 address or an IPv6 address
  uint16_t port = 0;
};

// Whether `name` is meant as a TCP address (it starts with "tcp://", in any
// case), well formed or not: such a name is never handed to the serial driver.
bool IsTcpPortName(std::string_view name);

// The host and port of "tcp://HOST:PORT" (an IPv6 host in brackets:
// "tcp://[fe80::1]:4001"); the port 1..65535. Nothing for any other name.
std::optional<TcpAddress> ParseTcpPortName(std::string_view name);

}  // namespace pel
