#pragma once
// Page 5, FW Update: loads the firmware file, prepares the inverter with one
// register write and sends the image through its loader: the byte protocol
// for S-record images, the framed protocols for HEX and binary images (each
// in its own unit under fwupdate/). One step per poll tick; the run ends in
// one of the results 200..208.

#include <cstdint>
#include <functional>
#include <utility>

#include "firmware/FwFileFailure.h"
#include "shell/PageHandler.h"

namespace pel {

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

class FwUpdatePage : public PageHandler {
 public:
  // Controls of the page.
  static constexpr int kProjectName = 1007;  // beside "Project Name:"
  static constexpr int kOpState = 1011;
  static constexpr int kOpStep = 1013;
  static constexpr int kImageMark = 1017;
  static constexpr int kPathEdit = 1003;
  static constexpr int kBrowseButton = 1002;
  static constexpr int kProgressBar = 1300;

  // Choosing the firmware file (Browse) and reading it into the image.

  // Steps common to every file kind.
  static constexpr uint8_t kLoad = 1;
  static constexpr uint8_t kRemoteImage = 2;
  static constexpr uint8_t kRegister = 3;

  void OnPoll(PageContext& ctx) override;
  // The firmware file to load, as data: what a technician types or browses
  // to before Start.
  void EnterFile(PageContext& ctx, const std::string& path) const;
  void OnPageButton(PageContext& ctx) override;  // Browse
  void OnLayout(PageContext& ctx) override;
  // Once the loader may have been entered, what the inverter may now hold.
  void OnPortFailed(PageContext& ctx, const PortFailure& failure, uint8_t step) override;

  const FwProgress& Progress() const { return progress_; }

  // The remote link's push of the image to the peer (service side), called
  // on every tick of step 2 while the link is not done with it.
  std::function<void(PageContext&)> pushImage;

 private:
  void LoadStep(PageContext& ctx, FwImage& fw);
  void RemoteImageStep(PageContext& ctx, FwImage& fw);
  void Finish(PageContext& ctx);
  void ShowProgress(PageContext& ctx) const;

  // Why the file of this run was refused, shown under "Read FW File Fail".
  FwFileFailure fileFailure_;
  FwProgress progress_;
  // Binary: the readiness wait's ticks, kept across its detours.
  uint32_t readyTicks_ = 0;
};

}  // namespace pel
