#pragma once
// Page 5, FW Update: loads the firmware file, prepares the inverter with one
// register write and sends the image through its loader: the byte protocol
// for S-record images, the framed protocols for HEX and binary images. One
// step per poll tick; the run ends in one of the results 200..208.

#include <cstdint>
#include <functional>

#include "pages/PageHandler.h"

namespace pel {

class MainDlg;
struct FwImage;

namespace fwresult {
constexpr uint8_t kSystemNotReady = 200;
constexpr uint8_t kEraseFail = 201;
constexpr uint8_t kSystemReturnError = 202;
constexpr uint8_t kTxFileFail = 203;
constexpr uint8_t kUpdateOk = 204;
constexpr uint8_t kUpdateFail = 205;
constexpr uint8_t kSumCheckFail = 206;
constexpr uint8_t kReadFileFail = 207;
constexpr uint8_t kEndFail = 208;
constexpr bool IsResult(uint8_t step) {
  return step >= kSystemNotReady && step <= kEndFail;
}
}  // namespace fwresult

// Blocks of the image through the loader, for a progress bar beside the
// "Op Step:" text: `done` of `total` (0 of 0 before the blocks begin).
struct FwProgress {
  uint32_t done = 0;
  uint32_t total = 0;
};

class FwUpdateHandler : public PageHandler {
 public:
  // Steps common to every file kind.
  static constexpr uint8_t kLoad = 1;
  static constexpr uint8_t kRemoteImage = 2;
  static constexpr uint8_t kRegister = 3;

  void OnPoll(MainDlg& dlg) override;
  void OnPageButton(MainDlg& dlg) override;  // Browse
  void OnLayout(MainDlg& dlg) override;

  const FwProgress& Progress() const { return progress_; }

  // The remote link's push of the image to the peer (service side), called
  // on every tick of step 2 while the link is not done with it.
  std::function<void(MainDlg&)> pushImage;

 private:
  void LoadStep(MainDlg& dlg, FwImage& fw);
  void RemoteImageStep(MainDlg& dlg, FwImage& fw);
  void SRecordStep(MainDlg& dlg, FwImage& fw);
  void HexStep(MainDlg& dlg, FwImage& fw);
  void BinaryStep(MainDlg& dlg, FwImage& fw);
  bool SRecordImageFits(MainDlg& dlg, const FwImage& fw);
  void Finish(MainDlg& dlg);
  void ShowProgress(MainDlg& dlg) const;

  FwProgress progress_;
  // Binary: ticks spent waiting for the loader's readiness since the last
  // frame, kept across the detours through step 11 that reset RetryCount.
  uint32_t readyTicks_ = 0;
};

}  // namespace pel
