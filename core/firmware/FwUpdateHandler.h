#pragma once
// Page 5, FW Update: loads the firmware file, prepares the inverter with one
// register write and sends the image through its loader: the byte protocol
// for S-record images, the framed protocols for HEX and binary images. One
// step per poll tick; the run ends in one of the results 200..208.

#include <cstdint>
#include <functional>
#include <utility>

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

class FwUpdateHandler : public PageHandler {
 public:
  // Choosing the firmware file (Browse) and reading it into the image.
  struct FileSteps {
    std::function<void()> browse;
    std::function<void(FwImage&)> load;
  };
  explicit FwUpdateHandler(FileSteps files) : files_(std::move(files)) {}

  // Steps common to every file kind.
  static constexpr uint8_t kLoad = 1;
  static constexpr uint8_t kRemoteImage = 2;
  static constexpr uint8_t kRegister = 3;

  void OnPoll(PageContext& ctx) override;
  void OnPageButton(PageContext& ctx) override;  // Browse
  void OnLayout(PageContext& ctx) override;
  // A transfer under way must not be left for another page.
  bool HoldsWindowWhileRunning() const override { return true; }

  const FwProgress& Progress() const { return progress_; }

  // The remote link's push of the image to the peer (service side), called
  // on every tick of step 2 while the link is not done with it.
  std::function<void(PageContext&)> pushImage;

 private:
  void LoadStep(PageContext& ctx, FwImage& fw);
  void RemoteImageStep(PageContext& ctx, FwImage& fw);
  void SRecordStep(PageContext& ctx, FwImage& fw);
  void HexStep(PageContext& ctx, FwImage& fw);
  void BinaryStep(PageContext& ctx, FwImage& fw);
  bool SRecordImageFits(PageContext& ctx, const FwImage& fw);
  void Finish(PageContext& ctx);
  void ShowProgress(PageContext& ctx) const;

  FileSteps files_;
  FwProgress progress_;
  // Binary: ticks spent waiting for the loader's readiness since the last
  // frame, kept across the detours through step 11 that reset RetryCount.
  uint32_t readyTicks_ = 0;
};

}  // namespace pel
