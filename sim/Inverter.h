#pragma once
// The inverter the simulator plays: its register banks, its slave address and
// the hooks through which its features (live values, grid settings, the
// self-test, the loaders) take part in every read and write.
//
// How the simulator fits together
// -------------------------------
//   Inverter      registers + hooks; knows nothing of the line.
//   ModbusSlave   Modbus RTU framing on top of an Inverter (functions 3, 4, 6).
//   LineProtocol  any other dialogue on the same line (service frames, loaders).
//   LineResponder the line itself: takes the tool's bytes with their arrival
//                 times, offers them to the protocols, paces and faults the
//                 answers, hands them back to the tool.
//   FaultPlan     seeded, repeatable faults on the answers.
//   SimPort       pel::SerialPort on a LineResponder and a SimClock, for tests.
//   Simulator     one ready inverter: all of the above joined, with the
//                 factory registers and the live values installed.
//
// A feature adds itself by pushing hooks onto an Inverter and, when it speaks
// something other than Modbus, by adding a LineProtocol to the responder (see
// Simulator.cpp, one Install call per feature).
//
// pellator-sim (main.cpp) runs one Simulator on a raw pseudo-terminal; its
// --registers file is read by RegisterFile.h, its --fault plan by
// FaultPlan.h, where both formats are described.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace pel::sim {

// Modbus exception codes the inverter answers with.
enum ModbusException : uint8_t {
  kNoException = 0,
  kIllegalFunction = 1,
  kIllegalAddress = 2,
  kIllegalValue = 3,
  kDeviceFailure = 4,
};

enum class Bank : uint8_t { Holding, Input };

class Inverter {
 public:
  // Holding registers reach past 4125 (the total-energy setting); the input
  // bank holds the live values and the self-test status block.
  static constexpr size_t kDefaultHoldingCount = 4224;
  static constexpr size_t kDefaultInputCount = 512;

  // Called before a read is answered, so live values and a self-test can
  // refresh the registers the read will see. function is 3 or 4.
  using BeforeRead = std::function<void(uint8_t function, uint16_t start, uint16_t count)>;
  // Return kNoException to let a read of count registers from start be
  // answered, or the exception code the inverter refuses it with.
  using ReadCheck = std::function<uint8_t(uint8_t function, uint16_t start, uint16_t count)>;
  // Return kNoException to accept a write of value into holding register reg,
  // or the exception code the inverter refuses it with.
  using WriteCheck = std::function<uint8_t(uint16_t reg, uint16_t value)>;
  // Called after a write was stored.
  using AfterWrite = std::function<void(uint16_t reg, uint16_t value)>;

  explicit Inverter(size_t holdingCount = kDefaultHoldingCount,
                    size_t inputCount = kDefaultInputCount);

  uint8_t address = 1;  // Modbus slave address
  std::vector<uint16_t> holding;
  std::vector<uint16_t> input;

  std::vector<BeforeRead> beforeRead;
  std::vector<ReadCheck> readCheck;
  std::vector<WriteCheck> writeCheck;
  std::vector<AfterWrite> afterWrite;

  std::vector<uint16_t>& Registers(Bank bank) { return bank == Bank::Holding ? holding : input; }

  // A read as the slave performs it: every readCheck must let it through,
  // then it runs the beforeRead hooks and copies
  // count registers from start (function 3: holding, 4: input) into out.
  // Returns kNoException or the exception code to answer with.
  uint8_t Read(uint8_t function, uint16_t start, uint16_t count, std::vector<uint16_t>& out);
  // A write of one holding register (function 6): every writeCheck must
  // accept it, then it is stored and the afterWrite hooks run.
  uint8_t Write(uint16_t reg, uint16_t value);

  // Direct access for set-up and features; no hooks run.
  void Set(Bank bank, uint16_t reg, uint16_t value);
  void Set32(Bank bank, uint16_t reg, uint32_t value);  // high half first
  // Two characters per register, the first in the high byte; an odd last
  // character leaves a zero low byte.
  void SetText(Bank bank, uint16_t reg, std::string_view text);
  uint32_t Get32(Bank bank, uint16_t reg) const;
};

}  // namespace pel::sim
