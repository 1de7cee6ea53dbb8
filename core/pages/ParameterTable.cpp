#include "pages/ParameterTable.h"

namespace pel {

using P = ParamType;

// first register, registers, value type, lowest, highest, read back, address, unit
// clang-format off
const std::array<ParameterRow, kParameterCount> kParameters = {{
    {15, 1, P::Integer, 0, 6, 1, 0, ""},      // 0 LCD Language
    {30, 1, P::Integer, 0, 255, 1, 1, ""},    // 1 COM Addr
    {16, 1, P::Integer, 0, 5, 1, 0, ""},      // 2 LCD Contrast
    {32, 1, P::Integer, 0, 255, 1, 0, ""},    // 3 Clear History
    {45, 6, P::DateTime, 0, 60, 1, 0, ""},    // 4 Date And Time
    {17, 1, P::Tenths, 500, 10000, 1, 0, "V"}, // 5 Vpv Start
    {18, 1, P::Integer, 0, 600, 1, 0, ""},    // 6 Time Start
    {119, 1, P::Integer, 0, 600, 1, 0, ""},   // 7 Time Restart
    {39, 1, P::Tenths, 0, 8000, 1, 0, "V"},    // 8 Connect Vac Low
    {40, 1, P::Tenths, 100, 8000, 1, 0, "V"},  // 9 Connect Vac High
    {41, 1, P::Hundredths, 4500, 6000, 1, 0, "Hz"},// 10 Connect Fac Low
    {42, 1, P::Hundredths, 5000, 6500, 1, 0, "Hz"},// 11 Connect Fac High
    {19, 1, P::Tenths, 0, 8000, 1, 0, "V"},    // 12 R1 Vac Low
    {20, 1, P::Tenths, 100, 8000, 1, 0, "V"},  // 13 R1 Vac High
    {21, 1, P::Hundredths, 4500, 6000, 1, 0, "Hz"},// 14 R1 Fac Low
    {22, 1, P::Hundredths, 5000, 6500, 1, 0, "Hz"},// 15 R1 Fac High
    {35, 1, P::Tenths, 0, 8000, 1, 0, "V"},    // 16 R2 Vac Low
    {36, 1, P::Tenths, 100, 8000, 1, 0, "V"},  // 17 R2 Vac High
    {37, 1, P::Hundredths, 4500, 6000, 1, 0, "Hz"},// 18 R2 Fac Low
    {38, 1, P::Hundredths, 5000, 6500, 1, 0, "Hz"},// 19 R2 Fac High
    {112, 1, P::Tenths, 100, 8000, 1, 0, "V"}, // 20 Vac 10min Avg
    {51, 1, P::Integer, 0, 60000, 1, 0, ""},  // 21 R1 Vac Low Time
    {52, 1, P::Integer, 0, 60000, 1, 0, ""},  // 22 R1 Vac High Time
    {55, 1, P::Integer, 0, 60000, 1, 0, ""},  // 23 R1 Fac Low Time
    {56, 1, P::Integer, 0, 60000, 1, 0, ""},  // 24 R1 Fac High Time
    {53, 1, P::Integer, 0, 60000, 1, 0, ""},  // 25 R2 Vac Low Time
    {54, 1, P::Integer, 0, 60000, 1, 0, ""},  // 26 R2 Vac High Time
    {57, 1, P::Integer, 0, 60000, 1, 0, ""},  // 27 R2 Fac Low Time
    {58, 1, P::Integer, 0, 60000, 1, 0, ""},  // 28 R2 Fac High Time
    {151, 1, P::Integer, 0, 1, 1, 0, ""},     // 29 Enable Neutral
    {4124, 2, P::Tenths32, 0, 0, 0, 0, "kWh"},   // 30 Change Total Energy (no bounds)
    {163, 1, P::Integer, 0, 5, 1, 0, ""},     // 31 PV Input Model
    {180, 1, P::Integer, 0, 1, 1, 0, ""},     // 32 DHCP Disable
    {181, 2, P::IpAddress, 0, 65536, 1, 0, ""},// 33 Local IP
    {87, 1, P::Integer, 0, 2, 1, 0, ""},      // 34 PID Model
    {88, 1, P::Integer, 0, 1, 1, 0, ""},      // 35 PID On/Off
    {89, 1, P::Tenths, 1000, 20000, 1, 0, "V"},// 36 PID Volt Option
}};
// clang-format on

const std::array<uint8_t, kParameterCount> ParamEnabled = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

}  // namespace pel
