// The core's Modbus frames against libmodbus as the slave: our requests must
// be understood and its answers accepted, register for register, by code
// written by someone else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/ModbusCodec.h"

namespace pel {
namespace {

constexpr int kSlave = 1;
constexpr int kRegisters = 100;

class LibmodbusSlave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slaveFd_, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(master_, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(master_, TCSANOW, &raw), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    ctx_ = modbus_new_rtu(ptsname(master_), 9600, 'N', 8, 1);
    ASSERT_NE(ctx_, nullptr);
    ASSERT_EQ(modbus_set_slave(ctx_, kSlave), 0);
    ASSERT_EQ(modbus_connect(ctx_), 0) << modbus_strerror(errno);
    // Wake now and then to see whether the test is over.
    modbus_set_indication_timeout(ctx_, 0, 50'000);
    map_ = modbus_mapping_new(0, 0, kRegisters, kRegisters);
    ASSERT_NE(map_, nullptr);
    FillLikeAnInverter();

    server_ = std::thread([this] {
      std::vector<uint8_t> query(MODBUS_RTU_MAX_ADU_LENGTH);
      while (!stop_) {
        const int rc = modbus_receive(ctx_, query.data());
        if (rc <= 0) continue;  // time-out, or a request for another slave
        std::lock_guard<std::mutex> lock(mapLock_);
        modbus_reply(ctx_, query.data(), rc, map_);
      }
    });
  }

  void TearDown() override {
    stop_ = true;
    if (server_.joinable()) server_.join();
    if (map_) modbus_mapping_free(map_);
    if (ctx_) {
      modbus_close(ctx_);
      modbus_free(ctx_);
    }
    if (slaveFd_ >= 0) close(slaveFd_);
    if (master_ >= 0) close(master_);
  }

  // Identity in holding 0-44 and energies in input 45-89, as an inverter
  // keeps them; every other register a distinct value.
  void FillLikeAnInverter() {
    for (int i = 0; i < kRegisters; ++i) {
      map_->tab_registers[i] = static_cast<uint16_t>(0x0101 * i + 7);
      map_->tab_input_registers[i] = static_cast<uint16_t>(0xFFFF - 13 * i);
    }
    const char serial[] = "AB12345678";
    for (int i = 0; i < 5; ++i)
      map_->tab_registers[23 + i] = static_cast<uint16_t>(serial[2 * i] << 8 | serial[2 * i + 1]);
    map_->tab_registers[9] = 0x552E;  // "U."
    map_->tab_registers[10] = 0x312E;
    map_->tab_registers[11] = 0x3400;
    map_->tab_registers[28] = 0x0031;
    map_->tab_registers[29] = 0x12B5;
    map_->tab_registers[44] = 0x0000;
    map_->tab_input_registers[48] = 0x0001;  // PV1 energy today, 32 bits
    map_->tab_input_registers[49] = 0x86A0;
  }

  // Sends the frame BuildRequest left in TxBuf and collects the answer the way
  // the poll cycle does (0xFF fill, bytes appended as they come) until
  // CheckAnswer takes it or `expectBytes` have come, for at most two seconds.
  size_t Exchange(FrameBuf& f, size_t expectBytes) {
    std::fill(f.RxBuf(), f.RxBuf() + FrameBuf::kRxSize, 0xFF);
    EXPECT_EQ(write(master_, f.TxBuf(), f.TxLen), f.TxLen);
    size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got < expectBytes && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(master_, f.RxBuf() + got, FrameBuf::kRxSize - got);
      if (n > 0) got += static_cast<size_t>(n);
    }
    f.RxLen = static_cast<uint8_t>(got);
    return got;
  }

  int master_ = -1, slaveFd_ = -1;
  modbus_t* ctx_ = nullptr;
  modbus_mapping_t* map_ = nullptr;
  std::mutex mapLock_;
  std::atomic<bool> stop_{false};
  std::thread server_;
};

TEST_F(LibmodbusSlave, ReadsHoldingBlockRegisterForRegister) {
  FrameBuf f;
  BuildRequest(f, kSlave, 3, 0, 45);
  ASSERT_EQ(Exchange(f, 95), 95u);
  ASSERT_TRUE(CheckAnswer(f));
  EXPECT_EQ(f.RxBuf()[0], kSlave);
  EXPECT_EQ(f.RxBuf()[1], 3);
  EXPECT_EQ(f.RxBuf()[2], 90);
  std::lock_guard<std::mutex> lock(mapLock_);
  for (int k = 0; k < 45; ++k) EXPECT_EQ(AnswerRegister(f, k), map_->tab_registers[k]) << k;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.RxBuf() + 3 + 2 * 23), 10), "AB12345678");
}

TEST_F(LibmodbusSlave, ReadsInputBlockRegisterForRegister) {
  FrameBuf f;
  BuildRequest(f, kSlave, 4, 45, 45);
  ASSERT_EQ(Exchange(f, 95), 95u);
  ASSERT_TRUE(CheckAnswer(f));
  EXPECT_EQ(f.RxBuf()[1], 4);
  std::lock_guard<std::mutex> lock(mapLock_);
  for (int k = 0; k < 45; ++k)
    EXPECT_EQ(AnswerRegister(f, k), map_->tab_input_registers[45 + k]) << k;
  EXPECT_EQ(static_cast<uint32_t>(AnswerRegister(f, 3)) << 16 | AnswerRegister(f, 4), 100000u);
}

TEST_F(LibmodbusSlave, WritesSingleRegisters) {
  const struct { uint16_t reg, value; } writes[] = {{34, 1}, {99, 0xBEEF}, {0, 257}};
  for (const auto& w : writes) {
    FrameBuf f;
    BuildRequest(f, kSlave, 6, w.reg, w.value);
    ASSERT_EQ(Exchange(f, 8), 8u) << w.reg;
    EXPECT_TRUE(CheckAnswer(f)) << w.reg;
    EXPECT_TRUE(std::equal(f.TxBuf(), f.TxBuf() + 8, f.RxBuf())) << "the answer echoes the request";
    std::lock_guard<std::mutex> lock(mapLock_);
    EXPECT_EQ(map_->tab_registers[w.reg], w.value);
  }
}

TEST_F(LibmodbusSlave, ExceptionAnswerIsRefusedButItsCrcHolds) {
  // Holding 90-134 lie partly beyond the slave's 100 registers.
  FrameBuf f;
  BuildRequest(f, kSlave, 3, 90, 45);
  ASSERT_EQ(Exchange(f, 5), 5u);
  EXPECT_EQ(f.RxBuf()[1], 0x83);
  EXPECT_EQ(f.RxBuf()[2], MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
  const uint16_t crc = Crc16(f.RxBuf(), 3);
  EXPECT_EQ(f.RxBuf()[3], crc >> 8);
  EXPECT_EQ(f.RxBuf()[4], crc & 0xFF);
  EXPECT_FALSE(CheckAnswer(f));
}

}  // namespace
}  // namespace pel
