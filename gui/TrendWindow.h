#pragma once
// The trend window: the Device Info quantities against time while the page
// polls, or a CSV log read from a file. The quantities are picked from a list;
// the chart has an axis per unit. It is told of each refresh and asks for a
// repaint; the drawing happens when Qt paints, so the poll never waits for it.

#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "text/ToolTexts.h"
#include "trend/TrendStore.h"

class QListWidget;
class QPushButton;
class QLabel;

namespace pel {

class TrendChartView;

class TrendWindow : public QWidget {
  Q_OBJECT

 public:
  // `live` is the store the window's refreshes go to; `words` may change
  // under the window (a language change), and Retranslate then shows them.
  TrendWindow(const TrendStore& live, const ToolTextArray& words, QWidget* parent = nullptr);
  ~TrendWindow() override;

  void Retranslate();
  // A refresh has been stored: a live view that is shown moves with it.
  void OnRefresh();

  // Shows a CSV log of the tool instead of the live values; false, with the
  // reason shown to the user, when it cannot be read.
  bool OpenLog(const QString& path);
  // Back to the page's values.
  void ShowLive();
  bool SavePng(const QString& path) const;
  bool SavePdf(const QString& path) const;

  // Chooses the quantities shown, by their names in the log.
  void Choose(const std::set<std::string>& names);
  TrendChartView* Chart() const { return chart_; }
  QListWidget* List() const { return list_; }
  QPushButton* PauseButton() const { return pause_; }
  bool ShowsLog() const { return fileStore_ != nullptr; }
  // Where the save and open dialogs start (the tool's documents folder).
  void SetDocumentsDir(const QString& folder) { documentsDir_ = folder; }
  // Where the window's troubles are told (a message box unless set).
  std::function<void(const std::string&)> onWarning;

 private:
  void FillList();
  void ApplyChoice();
  QString Word(size_t index) const;
  QString Label(const LogColumn& column) const;
  void Warn(const QString& text);
  void OnOpenLog();
  void OnSavePng();
  void OnSavePdf();
  const TrendStore& Shown() const;

  const TrendStore& live_;
  const ToolTextArray& words_;
  std::unique_ptr<TrendStore> fileStore_;
  QString fileName_;
  QString documentsDir_;
  // The newest refresh when a following view was last asked to paint.
  int64_t paintedNewest_ = 0;
  static constexpr int64_t kMostPaintDelayMs = 5000;
  std::set<std::string> chosen_;
  QListWidget* list_;
  TrendChartView* chart_;
  QLabel* source_;
  QPushButton* pause_;
  QPushButton* follow_;
  QPushButton* open_;
  QPushButton* liveButton_;
  QPushButton* png_;
  QPushButton* pdf_;
};

}  // namespace pel
