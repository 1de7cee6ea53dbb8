// Which port names stand for a serial device server, and their host and port.
#include <gtest/gtest.h>

#include "link/TcpPortName.h"

namespace pel {
namespace {

TEST(TcpPortName, NamesThatAreTcpAddressesAndTheirParts) {
  struct Case {
    const char* name;
    bool tcp;          // meant as one (never handed to the serial driver)
    const char* host;  // null: not well formed
    uint16_t port;
  };
  const Case cases[] = {
      {"tcp://192.168.1.20:4001", true, "192.168.1.20", 4001},
      {"TCP://moxa-7.local:950", true, "moxa-7.local", 950},
      {"tcp://[fe80::1]:4001", true, "fe80::1", 4001},
      {"tcp://host:4001/", true, "host", 4001},
      {"tcp://host:65535", true, "host", 65535},
      {"tcp://host:0", true, nullptr, 0},
      {"tcp://host:65536", true, nullptr, 0},
      {"tcp://host:", true, nullptr, 0},
      {"tcp://host", true, nullptr, 0},
      {"tcp://:4001", true, nullptr, 0},
      {"tcp://fe80::1:4001", true, nullptr, 0},  // IPv6 without brackets
      {"tcp://ho st:4001", true, nullptr, 0},
      {"tcp://host:40x1", true, nullptr, 0},
      {"tcp://host:004001", true, nullptr, 0},
      {"/dev/ttyUSB0", false, nullptr, 0},
      {"COM3", false, nullptr, 0},
      {"tcp:/host:4001", false, nullptr, 0},
      {"", false, nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTcpPortName(c.name), c.tcp) << c.name;
    const auto parsed = ParseTcpPortName(c.name);
    ASSERT_EQ(parsed.has_value(), c.host != nullptr) << c.name;
    if (!parsed) continue;
    EXPECT_EQ(parsed->host, c.host) << c.name;
    EXPECT_EQ(parsed->port, c.port) << c.name;
  }
}

}  // namespace
}  // namespace pel
