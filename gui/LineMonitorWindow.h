#pragma once
// The line monitor: a tool window beside the main window that lists the
// frames of the line instruments' ring. It takes what came since it last
// looked a few times a second and appends it in one batch, so that a fast
// transfer never waits for a repaint per frame; hidden, it does nothing.

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "text/ToolTexts.h"

class QPushButton;
class QTimer;

namespace pel {

class LineInstruments;
class LineLogView;
struct FrameRecord;

class LineMonitorWindow : public QWidget {
  Q_OBJECT

 public:
  // The list takes new frames with a poll tick, once a second (a tick a
  // little short of it still takes them: the ticks of a 495 ms period come
  // at 990 ms), as the run counters do: each look scrolls and paints the
  // list, and looking at every tick cost more than the rest of the tick.
  // Frames that come without a tick (the record form polls on its own) are
  // taken by a timer that looks only when no tick has for kQuietRefreshMs.
  // A tick then wakes nothing more.
  static constexpr int kRefreshMs = 900;
  static constexpr int kQuietRefreshMs = 1200;

  // `words` are the texts of the window's language; they may change under it
  // (a language change), and Retranslate then shows them.
  LineMonitorWindow(LineInstruments& instruments, const ToolTextArray& words,
                    QWidget* parent = nullptr);

  void Retranslate();
  // Where Save offers to keep the lines: the tool's documents folder.
  void SetDocumentsDir(const QString& folder) { documentsDir_ = folder; }
  // The save dialog: title, suggested path, filter; the path chosen or empty.
  // A test hands its own; by default the desktop's dialog.
  using SaveAsker = std::function<QString(QWidget* parent, const QString& title,
                                          const QString& suggestion, const QString& filter)>;
  void SetSaveAsker(SaveAsker asker) { askSave_ = std::move(asker); }
  QPushButton* SaveButton() const { return save_; }
  // A file name the user typed without a suffix gets ".txt".
  static QString WithTextSuffix(const QString& path);

  // Takes the frames that came since the last look.
  void Refresh();
  // A poll tick has been handled: its frames are in the ring.
  void AfterPollTick();
  // Writes the frames the ring holds, one line each; false when the file
  // cannot be written.
  bool SaveTo(const QString& path) const;
  LineLogView* View() const { return view_; }
  QPushButton* PauseButton() const { return pause_; }
  QPushButton* ClearButton() const { return clear_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void OnSave();
  QString documentsDir_;
  SaveAsker askSave_;
  // A record as the list shows it and the saved file holds it.
  QString LineOf(const FrameRecord& record) const;

  QString Word(size_t index) const;

  LineInstruments& instruments_;
  const ToolTextArray& words_;
  LineLogView* view_;
  QPushButton* pause_;
  QPushButton* clear_;
  QPushButton* save_;
  QTimer* timer_;
  QElapsedTimer shown_;  // since the last look
  uint64_t next_ = 0;    // sequence number of the first frame not yet shown
  // While paused the list stands still; the ring keeps what comes, and the
  // list takes it when Pause is released.
  bool paused_ = false;

 public:
  bool Paused() const { return paused_; }
};

}  // namespace pel
