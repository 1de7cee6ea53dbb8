// The FW Update page around the transfer: choosing and loading the file, the
// texts it shows, the periods and waits of a run, the tab it keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pages/FwUpdatePage.h"
#include "support/FirmwareFiles.h"
#include "support/Rig.h"

namespace pel {
namespace {

using test::HexRec;
using test::Repeat;
using test::SRec;

// Control ids passed to h.Text(). 1007 shows the chosen file's name or path, 1011 the byte count
// after a load, and 1013 the details of a step, such as why a file was refused.
constexpr int kProjectName = 1007, kOpState = 1011, kOpStep = 1013;

// Turns raw bytes into file content. The iterator pair copies the whole range, so zero bytes
// survive, which the refused 2048-byte file of 0x00 depends on.
std::string Text(const std::vector<uint8_t>& v) {
  return {v.begin(), v.end()};
}

// One loadable file and the figures the page must derive from it. `size` is the image size the
// page keeps and `shown` is the text on the page, and the two can differ: the S-record row shows
// 16 bytes but keeps 128, and the HEX row shows 144 but keeps 256.
struct LoadCase {
  const char* what;
  const char* name;
  std::string content;
  uint8_t kind;
  uint32_t size, blocks;
  const char* shown;  // static 1011 after loading
  uint8_t checksum;
};

// Each file takes two ticks to get through loading. The first reads it and fills in the figures
// and texts while PollStep is still kLoad; the second moves on to kRegister. Nothing may reach the
// port in either, so a file problem can't leave an inverter half way through an update.
TEST(FwUpdatePage, LoadingSetsTheImageFiguresAndTheTexts) {
  // The bytes 1 to 16 all differ, and their sum is worked out beside the row that uses them.
  std::vector<uint8_t> sixteen(16);
  for (size_t i = 0; i < 16; ++i) sixteen[i] = static_cast<uint8_t>(i + 1);
  // In the HEX row the second record starts 0x40 = 64 addresses after the first, yet the page
  // shows 144 bytes. That fits two bytes to an address: 64 * 2 + 16 = 144, rounded up to two
  // blocks of 128 for a size of 256.
  const LoadCase cases[] = {
      // 1 + 2 + ... + 16 = 136 = 0x88; 0xFF - 0x88 = 0x77.
      {"one S1 record of 16 bytes", "a.mot", SRec('1', {0, 0}, sixteen) + "S9030000FC\r\n", 1, 128,
       1, "16 Bytes", 0x77},
      {"binary of 2049 bytes", "b.bin", Text(Repeat(0x01, 2049)), 3, 2049, 27, "2049 Bytes", 0xFF},
      // The 224 fill bytes 0xFF of the rounded image count: 48 + 224 * 0xFF = 80 (mod 256).
      {"HEX records at 0x8000 and 0x8040", "c.hex",
       HexRec(0, 0x8000, Repeat(0x01, 16)) + HexRec(0, 0x8040, Repeat(0x02, 16)) +
           ":00000001FF\r\n",
       2, 256, 2, "144 Bytes", static_cast<uint8_t>(0xFF - 80)},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each file keeps the figures and texts of the previous one from satisfying
    // these checks.
    test::Rig h(test::FwUpdateRig());
    const std::string path = h.Write(c.name, c.content);
    h.Update(path);
    h.Tick();  // loads
    EXPECT_EQ(h.fw->FwFileKind, c.kind);
    EXPECT_EQ(h.fw->FwImageSize, c.size);
    EXPECT_EQ(h.fw->FwBlockCount, c.blocks);
    EXPECT_EQ(h.fw->FwChecksum, c.checksum);
    EXPECT_EQ(h.Text(kOpState), c.shown);
    EXPECT_EQ(h.Text(kOpStep), "");
    // The static shows the canonical path, while the setting checked next keeps the path exactly
    // as it was entered.
    EXPECT_EQ(h.Text(kProjectName), std::filesystem::canonical(path).string());
    EXPECT_EQ(h.dlg.settings.FirmwarePath, path);
    EXPECT_EQ(h.dlg.cycle.PollStep, FwUpdatePage::kLoad);
    h.Tick();  // the checksum, then the loader's turn
    EXPECT_EQ(h.dlg.cycle.PollStep, FwUpdatePage::kRegister);
    EXPECT_TRUE(h.port.written.empty());
  }
}

// One file the page must refuse. The word "path" in projectName is only a marker: any text that
// isn't empty makes the test expect the canonical path of the file it wrote.
struct RefusedCase {
  const char* what;
  const char* name;
  std::string content;
  const char* projectName;  // static 1007: the path when a file was read
};

// The first two rows fail on the extension alone, which is matched by case, so static 1007 stays
// empty. The others are opened first and refused for their content, so their path is shown. The
// 2048-byte binary marks a limit: one byte more loads in the test above.
TEST(FwUpdatePage, FilesThatCannotBeLoadedEndWithReadFwFileFailAndSendNothing) {
  const RefusedCase cases[] = {
      {"upper-case extension", "a.MOT", SRec('1', {0, 0}, {1}), ""},
      {"unknown extension", "a.s19", SRec('1', {0, 0}, {1}), ""},
      {"broken S-record", "a.mot", SRec('1', {0, 0}, {1}, "\n") + SRec('1', {0, 1}, {1}), "path"},
      {"HEX start record type 05", "a.hex", HexRec(5, 0, {0, 0, 0, 0}), "path"},
      {"binary of 2048 bytes", "a.bin", Text(Repeat(0x00, 2048)), "path"},
      // Each would erase the inverter and then program nothing or part of an image.
      {"empty S-record file", "e.mot", "", "path"},
      {"S-record header and end record only", "h.mot", SRec('0', {0, 0}, {'h'}) + "S9030000FC\r\n",
       "path"},
      {"HEX file cut at a line boundary", "c.hex", HexRec(0, 0, {1}), "path"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::Rig h(test::FwUpdateRig());
    const std::string path = h.Write(c.name, c.content);
    h.Update(path);
    h.Tick();
    // Kind 0 means no image is held; loaded files have kind 1, 2 or 3.
    EXPECT_EQ(h.fw->FwFileKind, 0);
    EXPECT_EQ(h.Text(kProjectName),
              std::string(c.projectName).empty() ? "" : std::filesystem::canonical(path).string());
    EXPECT_EQ(h.RunToEnd(), 1);  // the result shows on the following tick
    EXPECT_EQ(h.Result(), "Read FW File Fail");
    EXPECT_EQ(h.Text(id::kStartStop), "Update");
    EXPECT_TRUE(h.port.written.empty());
    // A refused file is reported in the page's own texts, without the message box that a missing
    // file brings up.
    EXPECT_TRUE(h.ui.messages.empty());
  }
}

// A missing file gets a message box on the loading tick, with the path as its detail. The run then
// ends with the same result as a refused file, and the port is never opened before that message.
TEST(FwUpdatePage, PathThatNamesNothingSaysFilePathWrong) {
  test::Rig h(test::FwUpdateRig());
  h.Update((h.dir / "nothing.mot").string());
  h.Tick();
  ASSERT_EQ(h.ui.messages.size(), 1u);
  EXPECT_EQ(h.ui.messages[0].text, "File Path Wrong");
  EXPECT_EQ(h.ui.messages[0].caption, "Error");
  EXPECT_EQ(h.ui.messages[0].detail, (h.dir / "nothing.mot").string()) << "the path looked for";
  EXPECT_FALSE(h.port.IsOpen());
  h.RunToEnd();
  EXPECT_EQ(h.Result(), "Read FW File Fail");
  EXPECT_EQ(h.Text(kProjectName), "");
  EXPECT_TRUE(h.port.written.empty());
}

// Browse puts the full path in the value edit and the settings but only the file name in static
// 1007. The canonical path appears there once a run has loaded the file.
TEST(FwUpdatePage, BrowseOffersTheThreeKindsAndShowsTheChoice) {
  test::Rig h(test::FwUpdateRig());
  const std::string path = h.Write("inverter-2.03.hex", HexRec(0, 0, {1}));
  h.ui.openFileAnswer = path;
  h.dlg.OnPageButton();
  ASSERT_EQ(h.ui.openFileFilters.size(), 1u);
  EXPECT_EQ(h.ui.openFileFilters[0], "Firmware File(*.mot *.hex *.bin)");
  EXPECT_EQ(h.Text(id::kValueText), path);
  EXPECT_EQ(h.Text(kProjectName), "inverter-2.03.hex");
  EXPECT_EQ(h.dlg.settings.FirmwarePath, path);
  EXPECT_EQ(h.fw->FwFileKind, 0);  // Browse reads nothing

  // An empty answer stands for a cancelled dialog.
  h.ui.openFileAnswer.clear();  // cancelled: nothing changes
  h.dlg.OnPageButton();
  EXPECT_EQ(h.Text(id::kValueText), path);
  EXPECT_EQ(h.Text(kProjectName), "inverter-2.03.hex");

  // The path comes back with the page.
  h.ShowPage(page::kDeviceInfo);
  h.ShowPage(page::kFwUpdate);
  EXPECT_EQ(h.Text(id::kValueText), path);
}

// PollStep is non-zero while a run is active, and that is what holds the tab. Once the run has
// been cancelled, the same tab change goes through.
TEST(FwUpdatePage, TabStaysWhileATransferRuns) {
  test::Rig h(test::FwUpdateRig());
  h.Update(h.Write("a.mot", SRec('1', {0, 0}, {1}) + "S9030000FC\r\n"));
  h.Ticks(3);
  ASSERT_NE(h.dlg.cycle.PollStep, 0);
  const int fwTab = h.dlg.dlg.Selection(id::kTabs);
  // Setting the selection only moves the tab control, as a click would; OnTabChange then has to
  // put it back.
  h.dlg.dlg.SetSelection(id::kTabs, 0);
  h.dlg.OnTabChange();
  EXPECT_EQ(h.dlg.run.CurrentPage, page::kFwUpdate);
  EXPECT_EQ(h.dlg.dlg.Selection(id::kTabs), fwTab);
  EXPECT_NE(h.dlg.cycle.PollStep, 0);

  // The answer must be in place before OnStartStop, because stopping a transfer asks first.
  h.ui.yesNoAnswer = true;  // "Stop anyway?"
  h.dlg.OnStartStop();      // Cancel
  EXPECT_EQ(h.dlg.cycle.PollStep, 0);
  h.dlg.dlg.SetSelection(id::kTabs, 0);
  h.dlg.OnTabChange();
  EXPECT_EQ(h.dlg.run.CurrentPage, page::kDeviceInfo);
}

TEST(FwUpdatePage, ServiceSideSendsTheImageToThePeerFirst) {
  test::Rig h(test::FwUpdateRig());
  h.dlg.run.RemoteMode = 2;
  h.dlg.run.RemoteState = 2;
  int pushes = 0;
  h.page().pushImage = [&pushes](PageContext&) { ++pushes; };
  h.Update(h.Write("a.mot", SRec('1', {0, 0}, {1}) + "S9030000FC\r\n"));
  h.Ticks(3);  // load, checksum, then over to the push
  EXPECT_EQ(h.dlg.cycle.PollStep, FwUpdatePage::kRemoteImage);
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, 50u);
  EXPECT_EQ(h.Result(), "Sending FW file...");
  h.Tick();
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(h.Text(kOpStep), "0--1--" + std::to_string(h.fw->FwChecksum));
}

// With RemoteMode 1 the image comes from the peer, so an empty path is no error here. The step
// polls every 500 ms and stays put until RemoteState becomes 3, then goes straight on to
// kRegister.
TEST(FwUpdatePage, SiteSideWaitsForTheImageThenProgramsIt) {
  test::Rig h(test::FwUpdateRig());
  h.dlg.run.RemoteMode = 1;
  h.dlg.run.RemoteState = 2;
  h.Update("");  // nothing is loaded here
  h.Tick();
  EXPECT_EQ(h.dlg.cycle.PollStep, FwUpdatePage::kRemoteImage);
  EXPECT_EQ(h.dlg.cycle.PollPeriodMs, 500u);
  EXPECT_EQ(h.Result(), "Receiving File...");
  EXPECT_TRUE(h.ui.messages.empty());
  h.Tick();
  EXPECT_EQ(h.dlg.cycle.PollStep, FwUpdatePage::kRemoteImage);
  h.dlg.run.RemoteState = 3;  // the relay has the whole image
  h.Tick();
  EXPECT_EQ(h.dlg.cycle.PollStep, FwUpdatePage::kRegister);
}

// The reason is looked for as a substring of static 1013, so the words around it may change
// without breaking the test.
TEST(FwUpdatePage, RefusedFileSaysWhyUnderReadFwFileFail) {
  struct Case {
    const char* what;
    const char* name;
    std::string content;
    const char* why;
  };
  // In the first row the record's bytes sum to 04 + 00 + 00 + 01 = 05, so its checksum should be
  // FA, not 7A. The empty HEX file also lacks an end record but must be reported as having no
  // data.
  const Case cases[] = {
      {"a bad checksum on line 2", "a.mot",
       SRec('1', {0, 0}, {1}) + "S1040000017A\r\n" + "S9030000FC\r\n", "line 2: bad checksum"},
      {"cut before its end record", "b.hex", HexRec(0, 0, {1, 2}), "no end record"},
      {"an empty file", "c.mot", "", "no data in the image"},
      {"an empty HEX file", "d.hex", "", "no data in the image"},
      {"a header and nothing else", "e.mot", SRec('0', {0, 0}, {'h'}), "no data in the image"},
  };
  for (const Case& c : cases) {
    test::Rig h(test::FwUpdateRig());
    h.Update(h.Write(c.name, c.content));
    h.RunToEnd();
    EXPECT_EQ(h.Result(), "Read FW File Fail") << c.what;
    EXPECT_NE(h.Text(kOpStep).find(c.why), std::string::npos) << c.what << ": " << h.Text(kOpStep);
    EXPECT_TRUE(h.port.written.empty()) << c.what;
  }
}

// The second Browse must start in the folder of the file picked by the first. Where the first one
// starts is left unchecked.
TEST(FwUpdatePage, BrowseOpensInTheFolderOfTheLastFile) {
  test::Rig h(test::FwUpdateRig());
  const std::string first = h.Write("fw.mot", SRec('1', {0, 0}, {1}) + "S9030000FC\r\n");
  h.ui.openFileAnswer = first;
  h.dlg.OnPageButton();
  h.dlg.OnPageButton();
  ASSERT_EQ(h.ui.openFileStarts.size(), 2u);
  EXPECT_EQ(h.ui.openFileStarts[1], std::filesystem::path(first).parent_path().string());
}

}  // namespace
}  // namespace pel
