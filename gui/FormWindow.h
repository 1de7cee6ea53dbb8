#pragma once
// The grid-code form's window: the dialog surface of LayoutDlg's controls,
// the form's own serial port and ticker, and the keys and the close request
// handed to LayoutDlg. It decides nothing itself.
//
// The chart is not drawn here: whoever draws it hands a painter to
// SetChartPainter, which is called for the place of static 3007 whenever the
// window repaints there and whenever LayoutDlg::ChartRevision() grows.

#include <QAction>
#include <QDialog>
#include <QPainter>
#include <functional>

#include "LinePort.h"
#include "PollTicker.h"
#include "gridform/LayoutDlg.h"

namespace pel {

class DialogSurface;
class FrameObserver;

class FormWindow : public QDialog {
  Q_OBJECT

 public:
  // What the form shares with the rest of the program.
  struct Shared {
    const Texts& texts;
    Clock& clock;
    UserInterface& ui;
    LayoutSaveDialog& saveDialog;
    FormKeep& keep;
    FrameObserver* observer;  // the main window's frame observer; null for none
  };

  // `anchor` is the rectangle of static 3007 in the surface's pixels; the
  // painter draws on the surface, beneath the controls.
  using ChartPainter =
      std::function<void(QPainter& painter, const QRect& anchor, const LayoutDlg& form)>;

  FormWindow(const Shared& shared, const FormHandover& handover, QWidget* parent = nullptr);
  ~FormWindow() override;

  LayoutDlg& Form() { return form_; }
  DialogSurface* Surface() const { return surface_; }
  LinePort& Port() { return port_; }
  const PollTicker& Ticker() const { return ticker_; }

  void SetChartPainter(ChartPainter painter);
  // "Save as PDF...": the form's context menu.
  QAction* SavePdfAction() const { return savePdf_; }
  // How often the chart's place has been painted.
  int ChartPaints() const { return chartPaints_; }

  // Ends the form's run: ticker and port first, then the window.
  void done(int result) override;
  // The close box, Escape and Enter: the form asks about entries no file
  // holds first, and an answer that goes back keeps it open.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class ChartArea;

  void Tick();
  void OnClicked(int id);
  void AfterHandler();
  void Shutdown();

  LinePort port_;
  LayoutDlg form_;
  PollTicker ticker_;
  DialogSurface* surface_;
  ChartArea* chart_;
  QAction* savePdf_;
  ChartPainter chartPainter_;
  uint32_t shownChart_ = 0;
  int chartPaints_ = 0;
  bool closed_ = false;
  // The close question is up: a running sequence waits for the answer.
  bool asking_ = false;
};

}  // namespace pel
