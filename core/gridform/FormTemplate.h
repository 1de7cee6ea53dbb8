#pragma once
// The controls of the grid-code form in dialog units, with what the control
// model itself does not carry: where a control's text comes from, its
// alignment, how the view colours it and whether the VDE form hides it.

#include <cstdint>
#include <span>

#include "shell/FormHandover.h"
#include "ui/Dialog.h"

namespace pel {

namespace formid {
constexpr int kRead = 4001;
constexpr int kLoad = 4002;
constexpr int kSave = 4003;
constexpr int kSaveAs = 4004;
constexpr int kWrite = 4005;
constexpr int kPrint = 4006;
constexpr int kFresh = 4007;
constexpr int kStatus = 3501;
constexpr int kFirstStatic = 3000;  // 3000 + a shows PrintText[a], a = 0..56
constexpr int kFirstField = 3200;   // 3200 + i holds FieldText[i], i = 0..44
constexpr int kActivePower = 3203;
constexpr int kKilowatts = 3235;
constexpr int kFirstCombo = 4100;  // 4100 + k holds ComboSel[k], k = 1..10
constexpr int kLvfrtCombo = 4107;
constexpr int kDeratingCombo = 4108;
constexpr int kSpiCombo = 4109;
constexpr int kNarrowCombo = 4110;
constexpr int kFirstRadio = 4200;  // 4200 + k shows ModeRadio[k], k = 1..7
constexpr int kSixKw = 6000;
constexpr int kChartPlace = 3007;  // the chart is drawn below this static
}  // namespace formid

constexpr int kLayoutDlgWidth = 623;
constexpr int kLayoutDlgHeight = 353;

// The text array a control's caption is taken from when the form opens.
enum class FormTextArray : uint8_t { None, PrintText, PrintView };

enum class FormAlign : uint8_t { Left, Right };

// How the view colours a control. Statics, boxes, check and radio buttons
// show the window behind them; an edit does so only while it takes no input;
// lists and buttons keep the desktop's colours.
enum class FormColour : uint8_t { Transparent, TransparentWhenDisabled, Platform };

struct FormControlTemplate {
  ControlTemplate control;
  FormTextArray textArray;
  int8_t textIndex;
  FormAlign align;
  FormColour colour;
  bool hiddenInVde;  // hidden by the VDE-AR-N 4105 form, shown by the CEI 0-21 form
};

std::span<const FormControlTemplate> LayoutTemplate();
// The controls as the form of `formMode` places them, for the control model.
// The CEI 0-21 form places them as the table does; the VDE-AR-N 4105 form
// closes up the rows it hides, so that they leave no gap.
std::span<const ControlTemplate> LayoutControls(uint8_t formMode);
const FormControlTemplate& LayoutRow(int id);

// Whether the view shows the window's background behind `c` now.
bool TransparentNow(const FormControlTemplate& row, const Control& c);

}  // namespace pel
