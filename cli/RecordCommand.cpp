// pellator-cli record --mode vde|cei [--read] [--load FILE] [--save FILE]
// [--write] [--pdf FILE]: the grid-code form without its window. A fresh
// form, or one read from the inverter, or one loaded from a layout file; then
// optionally written back, saved and printed to an A4 PDF. Prints the fields
// with their captions and the form's status line.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "CliSession.h"
#include "CliSettings.h"
#include "Commands.h"
#include "ConsoleUi.h"
#include "LinePort.h"
#include "OperationReport.h"
#include "PdfPage.h"
#include "PollTicker.h"
#include "TerminalText.h"
#include "TraceFile.h"
#include "gridform/FieldMap.h"
#include "gridform/LayoutDlg.h"
#include "link/EchoTakingPort.h"
#include "shell/ConfigFile.h"
#include "text/LanguageFile.h"

namespace pel::cli {
namespace {

constexpr const char* kUsage =
    "usage: record --mode vde|cei [--read | --load FILE] [--write] [--save FILE] [--pdf FILE]";

// The save dialog of a terminal: the name from the command line.
class GivenSaveName : public LayoutSaveDialog {
 public:
  explicit GivenSaveName(std::string path) : path_(std::move(path)) {}
  bool AskSaveFile(const std::string&, std::string& path) override {
    path = path_;
    return !path_.empty();
  }

 private:
  std::string path_;
};

// The open dialog of a terminal: the name from the command line.
class RecordUi : public ConsoleUi {
 public:
  bool AskOpenFile(const std::string&, const std::string&, std::string& path) override {
    path = loadPath;
    return !loadPath.empty();
  }
  // The printed record of a terminal: the page as a PDF file.
  std::unique_ptr<Surface> PdfPage(const std::string& path, std::string& reason) override {
    return MakePdfPage(path, reason);
  }
  std::string loadPath;
};

// The form's sequence, paced by the ticker of its cycle as the window's form
// is; its own retry limits bound it, and a device server's connection that
// fails ends it at the next tick.
class FormSequence {
 public:
  explicit FormSequence(LayoutDlg& form) : form_(form), ticker_(form.Cycle(), [this] { Tick(); }) {}

  // Runs the sequence the button just started to its end; false when it was
  // interrupted.
  bool Run() {
    if (!form_.Ticking()) return !interrupted_;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    return !interrupted_;
  }

 private:
  void Tick() {
    if (InterruptRequested()) {
      form_.OnClose();
      interrupted_ = true;
      std::fprintf(stderr, "pellator-cli: interrupted; registers written so far stay as written\n");
    } else {
      form_.OnFormPoll();
    }
    if (!form_.Ticking() && loop_) loop_->quit();
  }

  LayoutDlg& form_;
  PollTicker ticker_;
  QEventLoop* loop_ = nullptr;
  bool interrupted_ = false;
};

struct Line {
  int id;
  std::string caption;
  std::string value;
};

// What the window shows: the visible fields with their captions, the checked
// mode, the visible lists with their selected item and the check box.
std::vector<Line> FormLines(const LayoutDlg& form) {
  const Dialog& d = form.dlg;
  const Texts& t = form.texts();
  std::vector<Line> lines;
  for (int i = 0; i < kFieldControls; ++i) {
    const int id = formid::kFirstField + i;
    if (d.Visible(id)) lines.push_back({id, FieldCaption(t, i), d.Text(id)});
  }
  for (int k = 1; k <= 7; ++k) {
    const int id = formid::kFirstRadio + k;
    if (d.Checked(id)) lines.push_back({id, d.Text(id), "1"});
  }
  // The lists by what they choose for: the points' kinds, the fixed values'
  // kinds, the CEI enables.
  const std::string captions[11] = {"",
                                    t.PrintText[4] + " " + t.PrintText[12],
                                    t.PrintText[5] + " " + t.PrintText[13],
                                    t.PrintText[6] + " " + t.PrintText[14],
                                    t.PrintText[7] + " " + t.PrintText[15],
                                    t.PrintView[4],
                                    t.PrintView[5],
                                    t.PrintText[38],
                                    t.PrintText[39],
                                    t.PrintText[41],
                                    t.PrintText[56]};
  for (int k = 1; k <= 10; ++k) {
    const int id = formid::kFirstCombo + k;
    const Control& c = d.At(id);
    if (!c.visible) continue;
    const std::string item = c.selection >= 0 && static_cast<size_t>(c.selection) < c.items.size()
                                 ? c.items[static_cast<size_t>(c.selection)]
                                 : "";
    lines.push_back({id, captions[k], item});
  }
  lines.push_back({formid::kSixKw, d.Text(formid::kSixKw), d.Checked(formid::kSixKw) ? "1" : "0"});
  return lines;
}

void PrintForm(const LayoutDlg& form, bool json, const char* mode) {
  const std::vector<Line> lines = FormLines(form);
  const std::string& status = form.dlg.Text(formid::kStatus);
  if (json) {
    std::string out = std::string("{\"form\":\"") + mode + "\",\"fields\":[";
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) out += ",";
      out += "{\"id\":" + std::to_string(lines[i].id) +
             ",\"caption\":" + JsonString(lines[i].caption) +
             ",\"value\":" + JsonString(lines[i].value) + "}";
    }
    out += "],\"status\":" + JsonString(status) + "}";
    std::printf("%s\n", out.c_str());
  } else {
    // The values come from the inverter or a layout file, the status may
    // name a file: control bytes reach no terminal.
    for (const Line& l : lines) {
      if (l.value.empty())
        std::printf("%s\n", EscapedForTerminal(l.caption).c_str());
      else
        std::printf("%s %s\n", EscapedForTerminal(l.caption).c_str(),
                    EscapedForTerminal(l.value).c_str());
    }
    std::printf("%s\n", EscapedForTerminal(status).c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int RunRecord(CliOptions& options) {
  const std::optional<std::string> mode = TakeValue(options.args, "--mode");
  const bool read = TakeFlag(options.args, "--read");
  const bool write = TakeFlag(options.args, "--write");
  const std::optional<std::string> load = TakeValue(options.args, "--load");
  const std::optional<std::string> save = TakeValue(options.args, "--save");
  const std::optional<std::string> pdf = TakeValue(options.args, "--pdf");
  if (!options.args.empty()) return UsageError("record", "unexpected argument " + options.args[0]);
  if (!mode || (*mode != "vde" && *mode != "cei")) return UsageError("record", kUsage);
  if (read && load) return UsageError("record", "--read and --load exclude each other");
  if ((load && load->empty()) || (save && save->empty()) || (pdf && pdf->empty()))
    return UsageError("record", "--load, --save and --pdf need a file name");

  // The folders, configuration and language of every other command.
  const FileLocations where = CliFileLocations();
  Settings settings = ReadCliSettings(where);
  if (options.port) settings.ComName = *options.port;
  if (options.addr) settings.InvAddr = *options.addr;
  Texts texts = BuiltInTexts();
  LoadCliLanguage(texts, where, settings.LanguageId);

  LinePort line;
  line.UseTexts(&texts);
  LineInstruments instruments;
  AttachTrace(instruments);
  line.SetFrameObserver(&instruments);
  EchoTakingPort port(line);
  port.SetEchoExpected(options.echo);
  SystemClock clock;
  RecordUi ui;
  ui.loadPath = load.value_or("");
  GivenSaveName saveName(save.value_or(""));
  FormKeep keep;
  const FormHandover handover{*mode == "cei" ? formmode::kCei : formmode::kVde, settings.ComName,
                              static_cast<uint8_t>(settings.InvAddr & 0xFF)};
  LayoutDlg form(FormContext{port, texts, clock, ui, saveName, keep, handover});
  form.OnInitDialog();

  FormSequence run(form);
  auto sequence = [&](int button) -> int {
    form.OnButton(button);
    if (form.Outcome().run == FormRun::PortFailed) return exitcode::kUsage;
    // A device server's connect first, within its bound: a refused one is a
    // port error, as a missing device is (the form's next tick says why).
    if (form.Ticking() && !line.WaitReady()) {
      form.OnFormPoll();
      return exitcode::kUsage;
    }
    if (!run.Run()) return exitcode::kFailed;
    return form.Outcome().run == FormRun::Succeeded ? exitcode::kOk : exitcode::kFailed;
  };

  int status = exitcode::kOk;
  // Ctrl+C or SIGTERM between two steps ends the command there, as it ends
  // a sequence under way.
  auto next = [&] {
    if (status == exitcode::kOk && InterruptRequested()) {
      std::fprintf(stderr, "pellator-cli: interrupted\n");
      status = exitcode::kFailed;
    }
    return status == exitcode::kOk;
  };
  if (next() && load && !form.OnLoad()) status = exitcode::kFailed;
  if (next() && read) status = sequence(formid::kRead);
  if (next() && write) status = sequence(formid::kWrite);
  if (next() && save && !form.OnSaveAs()) status = exitcode::kFailed;
  // The record as the Print button prints it, in the language in use.
  if (next() && pdf && !form.SavePdf(*pdf)) status = exitcode::kFailed;
  if (status != exitcode::kUsage) PrintForm(form, options.json, mode->c_str());
  return status;
}

}  // namespace pel::cli
