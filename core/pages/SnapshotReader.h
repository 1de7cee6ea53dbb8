#pragma once
// Reads the holding registers of a settings snapshot, block by block, with
// function 3 only: a snapshot never writes to the inverter. Installed in
// place of a page for one run; ends its run when every block is in or one
// block stays unanswered after its repeats.

#include <array>
#include <cstdint>

#include "pages/SettingsSnapshot.h"
#include "shell/PageHandler.h"

namespace pel {

class SnapshotReader : public PageHandler {
 public:
  static constexpr uint8_t kRepeats = 5;

  void OnPoll(PageContext& ctx) override;
  const std::array<uint16_t, kSnapshotRegisters>& Registers() const { return registers_; }

 private:
  void Ask(PageContext& ctx);

  std::array<uint16_t, kSnapshotRegisters> registers_{};
  size_t block_ = 0;
};

}  // namespace pel
