#pragma once
// The main window: the dialog surface of MainDlg's controls, the menu bar
// built from the model, the title, and the keys and the close request handed
// to MainDlg. It decides nothing itself.

#include <QElapsedTimer>
#include <QMainWindow>
#include <memory>
#include <string>

class QLabel;
class QTimer;
class QToolButton;

namespace pel {

class CountersLine;
class DialogSurface;
class LineInstruments;
class LineMonitorWindow;
class MainDlg;
class RefreshRecorder;
class TrendWindow;
struct QuantityValues;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(MainDlg& dlg, QWidget* parent = nullptr);
  ~MainWindow() override;

  DialogSurface* Surface() const { return surface_; }
  // Ends the window's run; the core has already done what closing asks of it.
  void EndRun();
  // The pattern behind the controls and the small window icon; left out when
  // the poll ticker could not start.
  void Decorate();
  // The link's health below the page and the line monitor (Ctrl+L or the
  // status bar's button), over the instruments on the window's port.
  void AttachInstruments(LineInstruments& instruments);
  // The monitor window, made when it is first asked for: most runs never
  // open it, and building it would lengthen every start.
  LineMonitorWindow* Monitor();
  void ShowMonitor();
  QString CountersText() const;
  // After each poll tick: the counters follow it at most once a second, in
  // the same repaint as the page's new values.
  void AfterPollTick();

  // The trend of the Device Info refreshes (View > Trend..., Ctrl+T), made
  // when it is first asked for; the refreshes are kept from the start.
  TrendWindow* Trend();
  void ShowTrend();
  RefreshRecorder& Recorder() { return *recorder_; }
  // Starts the CSV log of every refresh into `path`; false, with the reason
  // shown, when the file cannot take it. View > Log to CSV... asks for the file.
  bool StartCsvLog(const QString& path);
  void StopCsvLog();
  // Where View > Log to CSV... offers the log: the tool's documents folder.
  QString CsvLogSuggestion() const;

 signals:
  void ended();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Closes the record forms open over the window, each asking about what it
  // holds unsaved; false when one was kept open.
  bool FormsLetGo();
  void RebuildMenu();
  void UpdateTitle();
  void OnClicked(int id);
  void OnSelectionChanged(int id);
  void ApplyIcon();
  void RetranslateInstruments();
  void RefreshCounters();
  void FitCounters();
  void OnRefresh(const QuantityValues& values);
  void ChooseCsvLog();
  void Warn(const std::string& text);

  MainDlg& dlg_;
  DialogSurface* surface_;
  bool ending_ = false;
  bool fullIcon_ = false;  // all sizes and the small one, once decorated
  bool iconQueued_ = false;
  bool iconSet_ = false;
  LineInstruments* instruments_ = nullptr;
  LineMonitorWindow* monitor_ = nullptr;
  CountersLine* counters_ = nullptr;
  QTimer* countersTimer_ = nullptr;
  QElapsedTimer countersShown_;
  QToolButton* monitorButton_ = nullptr;
  std::unique_ptr<RefreshRecorder> recorder_;
  TrendWindow* trend_ = nullptr;
};

}  // namespace pel
