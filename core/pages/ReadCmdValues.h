#pragma once
// What the Read CMD page shows of the grid settings, from holding registers
// 90..134 (the settings block) and 0..44 (the control block).

#include <cstdint>

#include "pages/RegisterSource.h"
#include "text/Texts.h"

namespace pel {

// Shows the settings block; returns the power-factor mode it holds, which
// the control block's reactive power depends on.
uint8_t ShowReadCmdSettings(const RegisterSource& holding, const Texts& texts,
                            const ValueSink& show);
void ShowReadCmdControl(const RegisterSource& holding, const Texts& texts, uint8_t pfMode,
                        const ValueSink& show);

}  // namespace pel
