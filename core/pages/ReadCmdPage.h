#pragma once
// Page 1, "2 Read CMD": reads back the grid settings in two blocks and shows
// them as text. The window gives it no tab; the CLI runs it.

#include <cstdint>

#include "shell/PageHandler.h"

namespace pel {

class ReadCmdPage : public PageHandler {
 public:
  // Curve point k (1..4) shares the label and value controls of pairs 14 and 8.
  static constexpr int kPointControls[4] = {1211, 1212, 1020, 1021};

  void OnPoll(PageContext& ctx) override;
  // The label grid, then the curve points shown (without a caption).
  std::vector<PageValue> Values(const PageContext& ctx) const override;

 private:
  void ShowSettingsBlock(PageContext& ctx);  // registers 90..134
  void ShowControlBlock(PageContext& ctx);   // registers 0..44

  uint8_t pfMode_ = 0;
};

}  // namespace pel
