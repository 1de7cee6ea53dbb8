#pragma once
// Page 0: the live view of the inverter. Reads its identity once, then keeps
// alternating between the two blocks of live values until the user stops it.

#include <cstdint>
#include <functional>
#include <string>

#include "pages/DeviceIdentity.h"
#include "pages/DeviceQuantities.h"
#include "shell/PageHandler.h"

namespace pel {

class DeviceInfoPage : public PageHandler {
 public:
  // Value controls of the page.
  static constexpr int kState = 1007;
  static constexpr int kGridVolts = 1009;
  static constexpr int kAcEnergyToday = 1011;
  static constexpr int kPvVolts = 1013;
  static constexpr int kPvPowers = 1015;
  static constexpr int kPvEnergyTotal = 1017;
  static constexpr int kModelCode = 1019;
  static constexpr int kModbusVersion = 1021;
  static constexpr int kAcPower = 1202;
  static constexpr int kGridCurrents = 1204;
  static constexpr int kAcEnergyTotal = 1206;
  static constexpr int kPvEnergyToday = 1208;
  static constexpr int kSerialNumber = 1210;
  static constexpr int kFwVersion = 1212;

  void OnPoll(PageContext& ctx) override;
  void OnStopped(PageContext& ctx) override;

  // Called once per refresh, on the thread that ticks the page: the live
  // values and, when that block was answered after them, the PV energies.
  // The receiver keeps what it needs; it must not hold the page up.
  std::function<void(const QuantityValues&)> onRefresh;
  // One refresh and no more: the run ends where the page would ask for the
  // next one, with no request left unanswered on the line (a one-shot read
  // that leaves the port to the next program).
  bool stopAfterRefresh = false;
  // The last refresh's numbers.
  const QuantityValues& Quantities() const { return quantities_; }

  // Steps of the page.
  static constexpr uint8_t kReadHoldingLow = 2;
  static constexpr uint8_t kReadHoldingHigh = 3;
  static constexpr uint8_t kReadInputLow = 4;
  static constexpr uint8_t kReadInputHigh = 5;

  uint8_t PvInputCount() const { return pvInputCount_; }

 private:
  void ShowIdentity(PageContext& ctx);
  void ShowBuild(PageContext& ctx);
  void ShowLiveValues(PageContext& ctx);
  void ShowPvEnergies(PageContext& ctx);
  void EndRefresh();
  // After the PV energies: the live values again, or the end of the run.
  void NextRefresh(PageContext& ctx);

  std::string fwVersion_;
  uint8_t pvInputCount_ = 1;
  uint16_t modelWord_ = 0;
  uint16_t modbusVersion_ = 0;
  int32_t acPower_ = 0;
  uint32_t acEnergyToday_ = 0;
  uint32_t acEnergyTotal_ = 0;
  QuantityValues quantities_;
  bool refreshOpen_ = false;  // live values shown, their refresh not yet handed on
};

// The apportioning of PV readings that the inverter leaves at 0 or reports
// short, against the estimate derived from the AC side.
struct PvPair {
  int64_t first;
  int64_t second;
};
PvPair ApportionPvPower(PvPair read, int32_t acPower, uint8_t pvInputCount, uint16_t pv1Voltage,
                        uint16_t pv2Voltage);
PvPair ApportionPvEnergy(PvPair read, uint32_t acEnergy, uint8_t pvInputCount);

}  // namespace pel
