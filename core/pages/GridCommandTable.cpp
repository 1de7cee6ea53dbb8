#include "pages/GridCommandTable.h"

namespace pel {

using T = GridValueType;

// count, first register, recall, PF mode after, PF mode, value type, value edit, read,
// recall byte, percent top, also accepted, PF sign, unit
// clang-format off
const std::array<GridCommand, kGridCommandCount> kGridCommands = {{
    {1, 0, 1, 0, 0, T::Switch, 1, 1, 1, 0, 0, 0, ""},       // 0 On/Off Inv
    {1, 3, 1, 0, 0, T::Percent, 1, 1, 0, 150, 255, 0, "%"},  // 1 Set ActivPower Per
    {0, 0, 1, 1, 0, T::None, 0, 0, 0, 0, 0, 0, ""},         // 2 Run PF is 1
    {1, 5, 1, 1, 1, T::PowerFactor, 1, 1, 0, 0, 0, -1, ""}, // 3 Set UnderEx PF
    {1, 5, 1, 1, 1, T::PowerFactor, 1, 1, 0, 0, 0, 1, ""},  // 4 Set OverEx PF
    {0, 0, 1, 1, 2, T::None, 0, 0, 0, 0, 0, 0, ""},         // 5 Default PF Line
    {8, 90, 1, 1, 3, T::PfCurve, 0, 1, 0, 0, 0, 0, ""},     // 6 User PF Line
    {1, 4, 1, 1, 4, T::Percent, 1, 1, 0, 100, 0, 0, "%"},    // 7 Set UnderEx ReactivPower
    {1, 4, 1, 1, 5, T::Percent, 1, 1, 0, 100, 0, 0, "%"},    // 8 Set OverEx ReactivPower
    {1, 1, 0, 0, 0, T::Switch, 1, 1, 0, 0, 0, 0, ""},       // 9 Enable SPI
    {1, 107, 0, 0, 0, T::Switch, 1, 1, 0, 0, 0, 0, ""},     // 10 Enable LVFRT
    {1, 100, 0, 0, 0, T::TenthsTo10, 1, 1, 0, 0, 0, 0, "%"}, // 11 Set FL Rate
    {1, 98, 0, 0, 0, T::Percent, 1, 1, 0, 100, 0, 0, "%"},   // 12 Local Test
    {4, 135, 0, 0, 0, T::ChangePassword, 0, 0, 0, 0, 0, 0, ""},// 13 the password change
    {1, 116, 0, 0, 0, T::Switch, 1, 1, 0, 0, 0, 0, ""},     // 14 6KW System
    {1, 120, 0, 0, 0, T::Percent, 1, 1, 0, 100, 0, 0, "%"},  // 15 ReactiveRate
    {1, 117, 0, 0, 0, T::Switch, 1, 1, 0, 0, 0, 0, ""},     // 16 Enable FrqLoad
    {1, 114, 0, 0, 0, T::TenthsTo500, 1, 1, 0, 0, 0, 0, "V"},// 17 PF Line In Vac
    {1, 115, 0, 0, 0, T::TenthsTo500, 1, 1, 0, 0, 0, 0, "V"},// 18 PF Line Out Vac
    {1, 113, 0, 1, 6, T::Percent, 1, 1, 0, 100, 0, 0, "%"},  // 19 Q(v) In Power
    {1, 118, 0, 1, 6, T::Percent, 1, 1, 0, 100, 0, 0, "%"},  // 20 Q(v) Out Power
    {1, 108, 0, 1, 6, T::TenthsTo500, 1, 1, 0, 0, 0, 0, "V"},// 21 Q(v) V1S
    {1, 109, 0, 1, 6, T::TenthsTo500, 1, 1, 0, 0, 0, 0, "V"},// 22 Q(v) V2S
    {1, 110, 0, 1, 6, T::TenthsTo500, 1, 1, 0, 0, 0, 0, "V"},// 23 Q(v) V1L
    {1, 111, 0, 1, 6, T::TenthsTo500, 1, 1, 0, 0, 0, 0, "V"},// 24 Q(v) V2L
    {1, 121, 0, 0, 0, T::Tenths, 1, 1, 0, 0, 0, 0, ""},     // 25 LVFRT_LV1
    {1, 122, 0, 0, 0, T::Integer, 1, 1, 0, 0, 0, 0, ""},    // 26 LVFRT_LT1
    {1, 123, 0, 0, 0, T::Tenths, 1, 1, 0, 0, 0, 0, ""},     // 27 LVFRT_LV2
    {1, 124, 0, 0, 0, T::Integer, 1, 1, 0, 0, 0, 0, ""},    // 28 LVFRT_LT2
    {1, 125, 0, 0, 0, T::Tenths, 1, 1, 0, 0, 0, 0, ""},     // 29 LVFRT_LV3
    {1, 126, 0, 0, 0, T::Integer, 1, 1, 0, 0, 0, 0, ""},    // 30 LVFRT_LT3
    {1, 127, 0, 0, 0, T::Tenths, 1, 1, 0, 0, 0, 0, ""},     // 31 LVFRT_LV4
    {1, 128, 0, 0, 0, T::Integer, 1, 1, 0, 0, 0, 0, ""},    // 32 LVFRT_LT4
    {1, 129, 0, 0, 0, T::Tenths, 1, 1, 0, 0, 0, 0, ""},     // 33 LVFRT_HV1
    {1, 130, 0, 0, 0, T::Integer, 1, 1, 0, 0, 0, 0, ""},    // 34 LVFRT_HT1
    {1, 81, 0, 0, 0, T::Hundredths, 1, 1, 0, 0, 0, 0, "Hz"},  // 35 FreDeratStart
    {1, 82, 0, 0, 0, T::TenthsTo100, 1, 1, 0, 0, 0, 0, ""}, // 36 LoadSpeed
    {0, 0, 1, 1, 6, T::None, 0, 0, 0, 0, 0, 0, ""},         // 37 Run Q(v) Model
    {1, 83, 0, 0, 0, T::Hundredths, 1, 1, 0, 0, 0, 0, "Hz"},  // 38 JP Fac Low
    {1, 84, 0, 0, 0, T::Hundredths, 1, 1, 0, 0, 0, 0, "Hz"},  // 39 JP Fac High
    {1, 86, 0, 0, 0, T::Hundredths, 1, 1, 0, 0, 0, 0, ""},  // 40 JP Island Type
    {1, 165, 0, 0, 0, T::Integer, 1, 1, 0, 0, 0, 0, ""},    // 41 Q(v) RP Delaytime
    {1, 166, 0, 0, 0, T::Integer, 1, 1, 0, 0, 0, 0, ""},    // 42 OF Derating Delaytime
}};

const std::array<uint8_t, kGridCommandCount> GridCmdEnabled = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
// clang-format on

}  // namespace pel
