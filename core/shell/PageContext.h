#pragma once
// What a page sees of the window it sits in: its poll cycle, the window's run
// state (read only: the page shown and the remote link's state belong to the
// window and the link), the texts, the settings and fields it reads, its own
// controls, the user interface, the clock and the file layer its documents
// grow through.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/FrameBuf.h"
#include "link/PollCycle.h"
#include "shell/Clock.h"
#include "shell/Fields.h"
#include "shell/RunState.h"
#include "shell/Settings.h"
#include "shell/UserInterface.h"
#include "text/FileLayer.h"
#include "text/Texts.h"
#include "ui/Dialog.h"

namespace pel {

struct FwImage;

// One item of a page's list: its text and the row of the page's table it stands for.
struct ListItem {
  std::string text;
  uint8_t row;
};

class PageContext {
 public:
  struct Parts {
    PollCycle& cycle;
    const RunState& run;
    const Texts& texts;
    Settings& settings;
    Fields& fields;
    Dialog& controls;
    UserInterface& ui;
    Clock& clock;
    FwImage* fwImage;
    const std::string& programDir;
    FileLayer& files;
  };

  explicit PageContext(const Parts& parts)
      : cycle(parts.cycle),
        frame(parts.cycle.frame()),
        run(parts.run),
        texts(parts.texts),
        settings(parts.settings),
        fields(parts.fields),
        fwImage(parts.fwImage),
        programDir(parts.programDir),
        controls_(parts.controls),
        ui_(parts.ui),
        clock_(parts.clock),
        files_(parts.files) {}
  virtual ~PageContext() = default;
  PageContext(const PageContext&) = delete;
  PageContext& operator=(const PageContext&) = delete;

  PollCycle& cycle;
  FrameBuf& frame;  // the cycle's
  const RunState& run;
  const Texts& texts;
  Settings& settings;
  Fields& fields;
  FwImage* const fwImage;  // null where the window loads no firmware
  const std::string& programDir;

  UserInterface& ui() { return ui_; }
  Clock& clock() { return clock_; }
  FileLayer& files() { return files_; }
  uint8_t SlaveAddress() const { return static_cast<uint8_t>(settings.InvAddr & 0xFF); }

  // The page's controls, changed through the window's dialog.
  void ShowValue(int id, std::string_view text) { controls_.SetText(id, text); }
  void SetText(int id, std::string_view text) { controls_.SetText(id, text); }
  const std::string& Text(int id) const { return controls_.Text(id); }
  bool Checked(int id) const { return controls_.Checked(id); }
  void SetChecked(int id, bool checked) { controls_.SetChecked(id, checked); }
  void SetVisible(int id, bool visible) { controls_.SetVisible(id, visible); }
  void SetEnabled(int id, bool enabled) { controls_.SetEnabled(id, enabled); }
  void SetIcon(int id, int icon) { controls_.SetIcon(id, icon); }
  void SetProgress(int id, uint32_t done, uint32_t total) {
    controls_.SetProgress(id, done, total);
  }
  int Selection(int id) const { return controls_.Selection(id); }
  bool Visible(int id) const { return controls_.Visible(id); }
  // The text of the item selected in list `id`; empty when none is.
  std::string SelectedText(int id) const {
    const auto& items = controls_.At(id).items;
    const int selection = controls_.Selection(id);
    return selection >= 0 && static_cast<size_t>(selection) < items.size()
               ? items[static_cast<size_t>(selection)]
               : std::string();
  }
  void SetSelection(int id, int selection) { controls_.SetSelection(id, selection); }

  // Ends the polling run: port closed, Start/Stop captioned afresh.
  virtual void StopPolling() = 0;
  // The edits into settings and fields, and back; false on a bad number.
  virtual bool ReadFields() = 0;
  virtual void ShowFields() = 0;
  // The table row behind the item selected in list `listId`; -1 when none.
  virtual int SelectedRow(int listId) const = 0;
  // Fills list `listId` with `items`, each standing for the table row beside it.
  virtual void FillList(int listId, const std::vector<ListItem>& items) = 0;

 private:
  Dialog& controls_;
  UserInterface& ui_;
  Clock& clock_;
  FileLayer& files_;
};

}  // namespace pel
