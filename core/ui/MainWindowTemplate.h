#pragma once
// The controls of the main window, in dialog units.

#include <span>

#include "ui/Dialog.h"

namespace pel {

namespace id {
constexpr int kTabs = 1025;
constexpr int kParamList = 1000;
constexpr int kGridCmdList = 1050;
constexpr int kSecondText = 1028;
constexpr int kValueText = 1003;
constexpr int kNumberField = 1027;
constexpr int kThirdText = 1051;
constexpr int kPageButton = 1002;
constexpr int kPageIcon = 1024;
constexpr int kSecondOption = 1062;
constexpr int kFirstOption = 1061;
constexpr int kFirstPointEdit = 1052;  // 1052..1059
constexpr int kComCaption = 1022;
constexpr int kComName = 1004;
constexpr int kPasswordCaption = 1023;
constexpr int kPassword = 1005;
constexpr int kAddrCaption = 1230;
constexpr int kInvAddr = 1060;
constexpr int kPeriodCaption = 1232;
constexpr int kSciTime = 1231;
constexpr int kStartStop = 1001;
constexpr int kProgressBar = 1300;  // the firmware transfer's blocks, under "Op Step:"
}  // namespace id

constexpr int kMainDlgWidth = 327;
constexpr int kMainDlgHeight = 151;

std::span<const ControlTemplate> MainWindowTemplate();

// Control of entry i (0..27) of a page's label grid: 1006 + i below 16,
// 1201 + (i - 16) from 16 on.
constexpr int LabelControl(int entry) {
  return entry < 16 ? 1006 + entry : 1201 + (entry - 16);
}

// Icons of the program.
namespace icon {
constexpr int kWindow = 128;
constexpr int kRedLight = 130;
constexpr int kPurpleLight = 131;
constexpr int kGreenLight = 132;
constexpr int kSmall = 141;
}  // namespace icon

}  // namespace pel
