/*
 * Runs the live view as a small state machine: OnPoll checks the answer to the last request, shows
 * it and sends the next request. Identity and build are read once, then input blocks 0 and 45
 * alternate. ShowIdentity must come first, because its PV input count steers how PV readings are
 * apportioned, and ShowLiveValues must precede ShowPvEnergies, which needs the AC energies it
 * keeps. One refresh spans both input blocks: `refreshOpen_` is set by the first and cleared by
 * EndRefresh, which hands the numbers to `onRefresh`.
 */
#include "pages/DeviceInfoPage.h"

#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "text/Format.h"

namespace pel {
namespace {

constexpr uint16_t kBlock = 45;
// Compared with ">" after counting up from 0, so the fourth poll without a valid answer moves on.
constexpr uint32_t kRepeatsOfOptionalBlocks = 3;

// Register `reg` of an answer to a read that started at `start`.
uint16_t Reg(const FrameBuf& f, int start, int reg) {
  return AnswerRegister(f, reg - start);
}
uint32_t Reg32(const FrameBuf& f, int start, int reg) {
  // The lower register holds the high word: 0x0001 followed by 0x86A0 is 100000.
  return static_cast<uint32_t>(Reg(f, start, reg)) << 16 | Reg(f, start, reg + 1);
}
uint8_t Low(uint16_t r) {
  return static_cast<uint8_t>(r & 0xFF);
}

// The request is built in the same frame that held the answer, so a step must show its values
// before it calls this. Resetting the retry count gives each block its own allowance.
void Send(PageContext& ctx, uint8_t function, uint16_t start, uint8_t nextStep) {
  BuildRequest(ctx.frame, ctx.SlaveAddress(), function, start, kBlock);
  ctx.cycle.PollStep = nextStep;
  ctx.cycle.RetryCount = 0;
}

}  // namespace

// Works in whole watts. The estimate is the AC power divided by 0.976, and readings that reach it
// are kept. Otherwise they are scaled up in proportion: with 976 W AC the estimate is 1000, so
// readings of 300 and 200 become 600 and 400.
PvPair ApportionPvPower(PvPair p, int32_t acPower, uint8_t pvInputCount, uint16_t pv1Voltage,
                        uint16_t pv2Voltage) {
  const int64_t estimate = static_cast<int64_t>(acPower) * 1000 / 976;
  const int64_t sum = p.first + p.second;
  if (sum >= estimate) return p;
  if (sum > 0) {
    const int64_t first = p.first * estimate / sum;
    // Taking the second share as the remainder keeps the pair's total equal to the estimate
    // despite the rounding of the first.
    return {first, estimate - first};
  }
  if (sum < 0) return p;  // a negative reading gives nothing to share out
  // Both readings cancel out or are 0, so there is no proportion to follow: a single input gets
  // everything, and with two inputs the voltages decide which of them can be producing.
  if (pvInputCount == 1) return {estimate, 0};
  const bool pv1 = pv1Voltage >= 1000;  // 100.0 V
  const bool pv2 = pv2Voltage >= 1000;
  if (pv1 && pv2) return {estimate / 2, estimate / 2};
  if (pv1) return {estimate, 0};
  if (pv2) return {0, estimate};
  return {0, 0};
}

// Same scheme as for power, but in tenths of a kWh and with a factor of 0.975: an AC energy of 975
// gives an estimate of 1000. No voltage is consulted, so two inputs without readings share the
// estimate equally.
PvPair ApportionPvEnergy(PvPair e, uint32_t acEnergy, uint8_t pvInputCount) {
  const int64_t estimate = static_cast<int64_t>(acEnergy) * 1000 / 975;
  const int64_t sum = e.first + e.second;
  if (sum >= estimate) return e;
  if (sum > 0) {
    // E1 × E / sum taken as E1 + E1 × (E − sum) / sum: both 32-bit energies
    // near their top would overflow the plain product even in 64 bits.
    const int64_t first = e.first + e.first * (estimate - sum) / sum;
    return {first, estimate - first};
  }
  if (pvInputCount == 1) return {estimate, 0};
  return {estimate / 2, estimate / 2};
}

void DeviceInfoPage::ShowIdentity(PageContext& ctx) {
  const DeviceIdentity id = ReadIdentity(AnswerRegisters(ctx.frame, 0));
  ctx.ShowValue(kSerialNumber, id.serial);
  ctx.ShowValue(kModelCode, id.model);
  ctx.ShowValue(kFwVersion, id.fwVersion);
  modelWord_ = id.modelWord;
  fwVersion_ = id.fwVersion;
  pvInputCount_ = id.pvInputCount;
}

void DeviceInfoPage::ShowBuild(PageContext& ctx) {
  // The text ShowIdentity put in the control serves as the version given to ReadBuild, whose
  // result then replaces it on the page.
  const std::string shown = ctx.Text(kFwVersion);
  const DeviceBuild build = ReadBuild(AnswerRegisters(ctx.frame, 45), shown);
  if (build.fwVersion != shown) fwVersion_ = build.fwVersion;  // a build that renames it
  ctx.ShowValue(kFwVersion, build.fwShown);
  modbusVersion_ = build.modbusVersionWord;
  ctx.ShowValue(kModbusVersion, build.modbusVersion);
}

void DeviceInfoPage::ShowLiveValues(PageContext& ctx) {
  // The previous refresh is still open when its PV energies were never asked for.
  if (refreshOpen_) EndRefresh();
  const FrameBuf& f = ctx.frame;
  QuantityValues& q = quantities_;
  // Only the PV energies are cleared, since each live value is set again below. Without this, a
  // refresh whose second block is skipped would pass on the previous energies as its own.
  q.Clear(QuantityBlock::PvEnergies);
  namespace n = quantity;
  auto v = [&](n::Id id) { return static_cast<long long>(q.value[id]); };

  const uint8_t state = Low(Reg(f, 0, 0));
  q.Set(n::kState, state);
  ctx.ShowValue(kState, state < ctx.texts.sInvState.size() ? ctx.texts.sInvState[state]
                                                           : Format("%d", state));

  // The register pair is signed tenths of a watt: 0xFFFFFFF6 is -10 and gives -1 W.
  acPower_ = static_cast<int32_t>(Reg32(f, 0, 11)) / 10;
  int64_t apparent =
      (static_cast<int64_t>(Reg32(f, 0, 16)) + Reg32(f, 0, 20) + Reg32(f, 0, 24)) / 10;
  // Apparent power cannot be less than active power, so a smaller phase sum is raised to it.
  if (apparent < acPower_) apparent = acPower_;
  q.Set(n::kAcPower, acPower_);
  q.Set(n::kApparentPower, static_cast<double>(apparent));
  ctx.ShowValue(kAcPower, Format("%lld / %lld", v(n::kAcPower), v(n::kApparentPower)));

  // Integer division drops the tenth, so the number kept equals the one shown: 2305 gives 230.
  q.Set(n::kVoltageR, Reg(f, 0, 14) / 10);
  q.Set(n::kVoltageS, Reg(f, 0, 18) / 10);
  q.Set(n::kVoltageT, Reg(f, 0, 22) / 10);
  ctx.ShowValue(kGridVolts,
                Format("%lld/%lld/%lld V", v(n::kVoltageR), v(n::kVoltageS), v(n::kVoltageT)));
  q.Set(n::kCurrentR, Reg(f, 0, 15) * 0.1);
  q.Set(n::kCurrentS, Reg(f, 0, 19) * 0.1);
  q.Set(n::kCurrentT, Reg(f, 0, 23) * 0.1);
  ctx.ShowValue(kGridCurrents, Format("%.1f/%.1f/%.1f A", q.value[n::kCurrentR],
                                      q.value[n::kCurrentS], q.value[n::kCurrentT]));
  // The raw tenths are kept because ApportionPvPower tests them against 100.0 V.
  const uint16_t pv1Voltage = Reg(f, 0, 3);
  const uint16_t pv2Voltage = Reg(f, 0, 7);
  q.Set(n::kPv1Voltage, pv1Voltage / 10);
  q.Set(n::kPv2Voltage, pv2Voltage / 10);
  ctx.ShowValue(kPvVolts, Format("%lld/%lld V", v(n::kPv1Voltage), v(n::kPv2Voltage)));

  const PvPair read{static_cast<int32_t>(Reg32(f, 0, 5)) / 10,
                    static_cast<int32_t>(Reg32(f, 0, 9)) / 10};
  const PvPair shown = ApportionPvPower(read, acPower_, pvInputCount_, pv1Voltage, pv2Voltage);
  q.Set(n::kPv1Power, static_cast<double>(shown.first));
  q.Set(n::kPv2Power, static_cast<double>(shown.second));
  ctx.ShowValue(kPvPowers, Format("%lld/%lld W", v(n::kPv1Power), v(n::kPv2Power)));

  // Kept in raw tenths of a kWh for ShowPvEnergies, which works on a later answer that does not
  // contain them.
  acEnergyToday_ = Reg32(f, 0, 26);
  q.Set(n::kAcEnergyToday, acEnergyToday_ * 0.1);
  ctx.ShowValue(kAcEnergyToday, Format("%.1f kWh", q.value[n::kAcEnergyToday]));
  acEnergyTotal_ = Reg32(f, 0, 28);
  q.Set(n::kAcEnergyTotal, acEnergyTotal_ * 0.1);
  ctx.ShowValue(kAcEnergyTotal, Format("%.1f kWh", q.value[n::kAcEnergyTotal]));
  refreshOpen_ = true;
}

void DeviceInfoPage::ShowPvEnergies(PageContext& ctx) {
  const FrameBuf& f = ctx.frame;
  // Apportions, records and shows one pair of energies. The registers are numbered absolutely, and
  // Reg32 subtracts the block's start of 45.
  auto show = [&](int control, int reg1, int reg2, uint32_t acEnergy, quantity::Id first,
                  quantity::Id second) {
    const PvPair e =
        ApportionPvEnergy({Reg32(f, 45, reg1), Reg32(f, 45, reg2)}, acEnergy, pvInputCount_);
    quantities_.Set(first, static_cast<double>(e.first) * 0.1);
    quantities_.Set(second, static_cast<double>(e.second) * 0.1);
    ctx.ShowValue(control,
                  Format("%.1f/%.1f kWh", quantities_.value[first], quantities_.value[second]));
  };
  show(kPvEnergyToday, 48, 52, acEnergyToday_, quantity::kPv1EnergyToday,
       quantity::kPv2EnergyToday);
  show(kPvEnergyTotal, 50, 54, acEnergyTotal_, quantity::kPv1EnergyTotal,
       quantity::kPv2EnergyTotal);
  // Energies that arrive without a refresh of the live values before them
  // (the first round after a start always has one) belong to no refresh.
  if (refreshOpen_) EndRefresh();
}

// The flag falls before the receiver is called, so the tests of `refreshOpen_` elsewhere do not
// hand the same refresh on twice. Having no receiver is allowed.
void DeviceInfoPage::EndRefresh() {
  refreshOpen_ = false;
  if (onRefresh) onRefresh(quantities_);
}

void DeviceInfoPage::NextRefresh(PageContext& ctx) {
  if (!stopAfterRefresh) {
    Send(ctx, fn::kReadInput, 0, kReadInputLow);
    return;
  }
  ctx.StopPolling();
  ctx.cycle.Silence();
}

void DeviceInfoPage::OnStopped(PageContext&) {
  // A refresh whose PV energies had not come yet is kept with those left empty.
  if (refreshOpen_) EndRefresh();
}

// PollStep names the block whose answer is awaited, except for 1, which starts the run. The
// identity and live blocks have no way past a missing answer, because later steps depend on them,
// whereas the other two are optional.
void DeviceInfoPage::OnPoll(PageContext& ctx) {
  PollCycle& cycle = ctx.cycle;

  switch (cycle.PollStep) {
    case 1:
      Send(ctx, fn::kReadHolding, 0, kReadHoldingLow);
      break;
    case kReadHoldingLow:  // identity; repeated until it arrives
      if (CheckAnswer(ctx.frame)) {
        ShowIdentity(ctx);
        Send(ctx, fn::kReadHolding, 45, kReadHoldingHigh);
      }
      break;
    case kReadHoldingHigh:  // firmware build and protocol version; skipped after three repeats
      if (CheckAnswer(ctx.frame)) {
        ShowBuild(ctx);
        Send(ctx, fn::kReadInput, 0, kReadInputLow);
      } else if (++cycle.RetryCount > kRepeatsOfOptionalBlocks) {
        Send(ctx, fn::kReadInput, 0, kReadInputLow);
      }
      break;
    case kReadInputLow:  // live values; repeated until they arrive
      if (CheckAnswer(ctx.frame)) {
        ShowLiveValues(ctx);
        Send(ctx, fn::kReadInput, 45, kReadInputHigh);
      }
      break;
    case kReadInputHigh:  // PV energies; skipped after three repeats
      if (CheckAnswer(ctx.frame)) {
        ShowPvEnergies(ctx);
        NextRefresh(ctx);
      } else if (++cycle.RetryCount > kRepeatsOfOptionalBlocks) {
        EndRefresh();  // without the PV energies
        NextRefresh(ctx);
      }
      break;
    default:
      break;
  }
}

}  // namespace pel
