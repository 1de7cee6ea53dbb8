#pragma once
// The line monitor: a tool window beside the main window that lists the
// frames of the line instruments' ring. It takes what came since it last
// looked a few times a second and appends it in one batch, so that a fast
// transfer never waits for a repaint per frame; hidden, it does nothing.

#include <QWidget>
#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace pel {

class LineInstruments;

class LineMonitorWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 250;

  explicit LineMonitorWindow(LineInstruments& instruments, QWidget* parent = nullptr);

  // Takes the frames that came since the last look (the timer calls it).
  void Refresh();
  // Writes the frames the ring holds, one line each; false when the file
  // cannot be written.
  bool SaveTo(const QString& path) const;
  QPlainTextEdit* View() const { return view_; }
  QPushButton* PauseButton() const { return pause_; }
  QPushButton* ClearButton() const { return clear_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void OnSave();

  LineInstruments& instruments_;
  QPlainTextEdit* view_;
  QPushButton* pause_;
  QPushButton* clear_;
  QPushButton* save_;
  QTimer* timer_;
  uint64_t next_ = 0;  // sequence number of the first frame not yet shown
};

}  // namespace pel
