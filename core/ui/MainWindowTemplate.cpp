#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

using K = ControlKind;

// Label grid: two columns of seven rows, caption then value. Widths of the
// captions and values are ours; two values span both columns. The value of
// the first right-hand slot is two lines high: it carries the self-test's step
// with its result and the product set's state, longer than one line in some
// languages, on pages that leave the row below it free.
constexpr ControlTemplate kControls[] = {
    {1025, K::Tab, 0, 1, 320, 13, true},
    // row 1 (y 18)
    {1006, K::Label, 13, 18, 62, 8, true},
    {1007, K::Label, 76, 18, 97, 8, true},
    {1014, K::Label, 175, 18, 65, 8, true},
    {1015, K::Label, 241, 18, 84, 16, true},
    // row 2 (y 32)
    {1201, K::Label, 13, 32, 62, 8, true},
    {1202, K::Label, 76, 32, 97, 8, true},
    {1207, K::Label, 175, 32, 65, 8, true},
    {1208, K::Label, 241, 32, 84, 8, true},
    // row 3 (y 48)
    {1008, K::Label, 13, 48, 62, 8, true},
    {1009, K::Label, 76, 48, 97, 8, true},
    {1016, K::Label, 175, 48, 65, 8, true},
    {1017, K::Label, 241, 48, 84, 8, true},
    // row 4 (y 63)
    {1203, K::Label, 13, 63, 62, 8, true},
    {1204, K::Label, 76, 63, 97, 8, true},
    {1209, K::Label, 175, 63, 65, 8, true},
    {1210, K::Label, 241, 63, 84, 8, true},
    // row 5 (y 77)
    {1010, K::Label, 13, 77, 62, 8, true},
    {1011, K::Label, 76, 77, 236, 8, true},
    {1018, K::Label, 175, 77, 65, 8, true},
    {1019, K::Label, 241, 77, 84, 8, true},
    // row 6 (y 90)
    {1205, K::Label, 13, 90, 62, 8, true},
    {1206, K::Label, 76, 90, 97, 8, true},
    {1211, K::Label, 175, 90, 65, 8, true},
    {1212, K::Label, 241, 90, 84, 8, true},
    // row 7 (y 104)
    {1012, K::Label, 13, 104, 62, 8, true},
    // Two lines: a long result wraps where the second column's caption stops it.
    {1013, K::Label, 76, 104, 221, 16, true},
    {1020, K::Label, 175, 104, 65, 8, true},
    {1021, K::Label, 241, 104, 84, 8, true},
    // page inputs
    {1000, K::DropList, 76, 17, 88, 143, true},
    {1050, K::DropList, 76, 16, 89, 173, true},
    {1028, K::Edit, 76, 16, 91, 14, true},
    {1003, K::Edit, 76, 45, 64, 14, true},
    // the service code of the remote link's login, Net Set's alone
    {1027, K::EditCode, 139, 45, 27, 14, true},
    {1051, K::EditPassword, 76, 44, 66, 14, true},
    // Between the third and the fifth row of the right column, where no page
    // that shows the button has a caption: beside the field it serves on the
    // firmware and product pages, clear of the curve's point captions on
    // Grid CMD.
    {1002, K::Button, 175, 61, 58, 14, true},
    {1024, K::IconStatic, 241, 41, 20, 20, true},
    {1062, K::CheckBox, 76, 64, 88, 10, true},
    {1061, K::CheckBox, 76, 76, 98, 10, true},
    // curve points: load and power factor, four rows
    {1052, K::Edit, 241, 16, 30, 14, true},
    {1053, K::Edit, 284, 16, 30, 14, true},
    {1054, K::Edit, 241, 46, 30, 14, true},
    {1055, K::Edit, 284, 46, 30, 14, true},
    {1056, K::Edit, 241, 74, 30, 14, true},
    {1057, K::Edit, 284, 74, 30, 14, true},
    {1058, K::Edit, 241, 101, 30, 14, true},
    {1059, K::Edit, 284, 101, 30, 14, true},
    // bottom row
    {1022, K::LabelRight, 12, 124, 20, 8, true},
    {1004, K::PortEdit, 35, 121, 29, 14, true},
    {1023, K::LabelRight, 66, 124, 36, 8, false},
    {1005, K::EditPassword, 94, 121, 21, 14, false},
    {1230, K::LabelRight, 111, 124, 53, 8, true},
    {1060, K::EditNumber, 167, 121, 19, 14, true},
    {1232, K::LabelRight, 187, 124, 50, 8, true},
    {1231, K::EditNumber, 240, 121, 26, 14, true},
    {1001, K::Button, 267, 121, 50, 14, true},
    // not in the label grid: the firmware page's progress, below its step text
    {1300, K::ProgressBar, 76, 113, 221, 6, false},
};

}  // namespace

std::span<const ControlTemplate> MainWindowTemplate() {
  return kControls;
}

}  // namespace pel
