#include "Simulator.h"

namespace pel::sim {

Simulator::Simulator(const SimulatorOptions& options)
    : live_(options.seed), grid_(options.grid), line_(inverter_), loaders_(options.loaders) {
  inverter_.address = options.address;
  line_.SetBaud(options.baud);
  line_.SetFaults(options.faults);
  LoadFactoryRegisters(inverter_);
  live_.enabled = options.live;
  live_.Install(inverter_, [this] { return line_.NowMs(); });
  // Each feature of the inverter installs itself here, one line each: its
  // hooks on inverter_ and, for a dialogue of its own, a protocol on line_.
  GridSettings::LoadDefaults(inverter_);
  if (options.modbusVersion != 0) inverter_.Set(Bank::Holding, 73, options.modbusVersion);
  LoadGridProfile(inverter_, options.form);
  InstallGridProfile(inverter_);
  grid_.Install(inverter_, [this] { return line_.NowMs(); });
  selfTest_.Install(inverter_);
  if (options.addresslessDialogues) {
    productSet_.Install(inverter_, line_);
    InstallFirmwareLoaders(inverter_, line_, loaders_);
  }
  for (const RefusedRead& refused : options.refusedReads)
    inverter_.readCheck.push_back([refused](uint8_t function, uint16_t start, uint16_t) {
      return function == refused.function && start == refused.start ? kIllegalAddress
                                                                    : kNoException;
    });
}

}  // namespace pel::sim
