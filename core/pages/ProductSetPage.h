#pragma once
// Page 6: writes the serial number and the model code at the end of production
// and reads both back. Newer inverters take Modbus writes, older ones the
// service frames. Each press of the page's Start button is one operation.

#include <cstdint>
#include <string>

#include "pages/ProductCodes.h"
#include "shell/PageHandler.h"

namespace pel {

class ProductSetPage : public PageHandler {
 public:
  // Controls of the page.
  static constexpr int kSerialEdit = 1003;     // the serial number (or its stem)
  static constexpr int kModelEdit = 1028;      // the model code
  static constexpr int kCounterEdit = 1027;    // the serial counter
  static constexpr int kCounterButton = 1002;  // switches the counter mode
  static constexpr int kStateIcon = 1024;
  static constexpr int kInputNo = 1011;
  static constexpr int kRealNo = 1013;
  static constexpr int kSetState = 1015;
  static constexpr int kInputModule = 1019;
  static constexpr int kRealModule = 1021;

  void OnPoll(PageContext& ctx) override;
  // The serial number and model code to program, as data: what a
  // technician types before Start.
  struct Entry {
    std::string serial;
    std::string model;
  };
  void Enter(PageContext& ctx, const Entry& entry) const;
  void OnPageButton(PageContext& ctx) override;  // switches the serial counter mode
  void OnLayout(PageContext& ctx) override;

  // Steps of the page.
  static constexpr uint8_t kAwaitVersion = 2;
  static constexpr uint8_t kSerialStage = 10;
  static constexpr uint8_t kSendSerial = 11;
  static constexpr uint8_t kAwaitSerialAck = 12;
  static constexpr uint8_t kAwaitSerialRead = 13;
  static constexpr uint8_t kWriteSerialRegister = 21;
  static constexpr uint8_t kAwaitSerialRegister = 22;
  static constexpr uint8_t kAwaitSerialRegisters = 26;
  static constexpr uint8_t kModelStage = 100;
  static constexpr uint8_t kSendModelWord0 = 111;
  static constexpr uint8_t kAwaitModelWord0Ack = 112;
  static constexpr uint8_t kSendModelWord1 = 113;
  static constexpr uint8_t kAwaitModelWord1Ack = 114;
  static constexpr uint8_t kAwaitModelRead = 118;
  static constexpr uint8_t kWriteModelRegister = 121;
  static constexpr uint8_t kAwaitModelRegister = 122;
  static constexpr uint8_t kAwaitModelRegisters = 126;

  static constexpr uint16_t kModbusVersionRegister = 73;
  static constexpr uint16_t kFirstModbusWriteVersion = 215;  // 2.15

  bool CounterMode() const { return counterMode_; }

 private:
  // One step of the table; true when the next step follows in the same tick.
  bool RunStep(PageContext& ctx);
  void CopyEntries(PageContext& ctx);
  void End(PageContext& ctx, bool success, int titleIndex);
  void End(PageContext& ctx, bool success, const std::string& text);

  bool modbus_ = false;
  bool counterMode_ = false;
  std::string serialEntry_;
  std::string modelEntry_;
  std::string serial_;  // the ten characters written
  ModelWords model_;
  int index_ = 0;  // register (serial) or word (model) being written
};

}  // namespace pel
