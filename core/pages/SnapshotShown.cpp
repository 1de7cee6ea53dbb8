/*
 * Turns a snapshot's kept registers into captioned entries without a window. Each builder fills a
 * label grid with its page's starting texts, lets the decoded values overwrite labels by control
 * number, and then reads the grid back. A caption's value is the label right after it, so the
 * caption at index n takes its text from label n + 1. The curve points have no caption and are
 * read by control number instead.
 */
#include "pages/SnapshotShown.h"

#include <string_view>

#include "pages/DeviceIdentity.h"
#include "pages/DeviceInfoPage.h"
#include "pages/ReadCmdPage.h"
#include "pages/ReadCmdValues.h"
#include "shell/RunState.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

constexpr int kLabels = 28;

// A page's label grid as a run leaves it: the texts the page starts with,
// then what the run showed.
class LabelGrid {
 public:
  LabelGrid(const Texts& texts, uint8_t page) {
    // A label that the run never shows keeps its starting text, and the builders read it like any
    // other.
    for (int i = 0; i < kLabels; ++i) text_[static_cast<size_t>(i)] = texts.sTextV[page][i];
  }
  void Show(int control, std::string_view text) {
    // A control number that belongs to no label in the grid matches nothing and is dropped
    // silently.
    for (int i = 0; i < kLabels; ++i)
      if (LabelControl(i) == control) text_[static_cast<size_t>(i)] = std::string(text);
  }
  ValueSink Sink() {
    // The sink captures this grid by pointer, so it must not be called after the grid is gone.
    return [this](int control, std::string_view text) { Show(control, text); };
  }
  const std::string& Text(int control) const {
    // Static because a reference to it is returned; a plain local would be gone by then.
    static const std::string kNone;
    for (int i = 0; i < kLabels; ++i)
      if (LabelControl(i) == control) return text_[static_cast<size_t>(i)];
    return kNone;
  }

 private:
  std::array<std::string, kLabels> text_;
};

// The Device Info entries that say which inverter it is: serial, model code,
// Modbus version, firmware.
constexpr int kIdentityEntries[] = {24, 12, 14, 26};

}  // namespace

std::string SnapshotSerial(const SnapshotRegisters& holding) {
  return ReadIdentity(KeptRegisters(holding)).serial;
}

std::vector<SnapshotEntry> IdentityEntries(const SnapshotRegisters& holding, const Texts& texts) {
  LabelGrid grid(texts, page::kDeviceInfo);
  const DeviceIdentity id = ReadIdentity(KeptRegisters(holding));
  const DeviceBuild build = ReadBuild(KeptRegisters(holding), id.fwVersion);
  grid.Show(DeviceInfoPage::kSerialNumber, id.serial);
  grid.Show(DeviceInfoPage::kModelCode, id.model);
  grid.Show(DeviceInfoPage::kFwVersion, build.fwShown);
  grid.Show(DeviceInfoPage::kModbusVersion, build.modbusVersion);
  std::vector<SnapshotEntry> entries;
  for (const int entry : kIdentityEntries)
    entries.push_back({"Identity", texts.sTextV[page::kDeviceInfo][static_cast<size_t>(entry)],
                       grid.Text(LabelControl(entry + 1)), ""});
  return entries;
}

std::vector<SnapshotEntry> ReadCmdEntries(const SnapshotRegisters& holding, const Texts& texts) {
  LabelGrid grid(texts, page::kReadCmd);
  // The settings go first: they yield the pfMode that the control part takes.
  const uint8_t pfMode = ShowReadCmdSettings(KeptRegisters(holding), texts, grid.Sink());
  ShowReadCmdControl(KeptRegisters(holding), texts, pfMode, grid.Sink());
  std::vector<SnapshotEntry> entries;
  const auto& captions = texts.sTextV[page::kReadCmd];
  // Captions sit at even indexes and values at odd ones: 0 pairs with 1, and the last pair is 26
  // with 27. A pair with either half empty is left out.
  for (int entry = 0; entry + 1 < kLabels; entry += 2) {
    const std::string& caption = captions[static_cast<size_t>(entry)];
    const std::string& text = grid.Text(LabelControl(entry + 1));
    if (!caption.empty() && !text.empty()) entries.push_back({"Read CMD", caption, text, ""});
  }
  // The curve points, which have no caption, numbered by their place.
  for (size_t point = 0; point < std::size(ReadCmdPage::kPointControls); ++point) {
    const std::string& text = grid.Text(ReadCmdPage::kPointControls[point]);
    if (!text.empty())
      entries.push_back({"Read CMD", "curve point " + std::to_string(point + 1), text, ""});
  }
  return entries;
}

}  // namespace pel
