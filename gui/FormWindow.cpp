#include "FormWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "DialogSurface.h"
#include "gridform/FormTemplate.h"

namespace pel {

namespace {
QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool IsModeRadio(int id) {
  return id > formid::kFirstRadio && id <= formid::kFirstRadio + 7;
}
}  // namespace

// Lies over the whole surface beneath every control, as a drawing on the
// window itself would, and lets the clicks through.
class FormWindow::ChartArea : public QWidget {
 public:
  ChartArea(FormWindow& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QWidget* place = owner_.surface_->Widget(formid::kChartPlace);
    if (!owner_.chartPainter_ || !place) return;
    ++owner_.chartPaints_;
    QPainter painter(this);
    owner_.chartPainter_(painter, place->geometry(), owner_.form_);
  }

 private:
  FormWindow& owner_;
};

FormWindow::FormWindow(const Shared& shared, const FormHandover& handover, QWidget* parent)
    : QDialog(parent),
      form_(FormContext{port_, shared.texts, shared.clock, shared.ui, shared.saveDialog,
                        shared.keep, handover}),
      // Armed by the form's cycle only while a read or write runs: an idle
      // form wakes nothing.
      ticker_(form_.Cycle(), [this] { Tick(); }) {
  // Caption, system menu, minimise and maximise boxes, a modal frame.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  port_.UseTexts(&shared.texts);
  // The form's frames reach the same line monitor as the main window's.
  port_.SetFrameObserver(shared.observer);

  surface_ = new DialogSurface(form_.dlg, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(surface_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  chart_ = new ChartArea(*this, surface_);
  chart_->setGeometry(surface_->rect());
  chart_->lower();

  for (const FormControlTemplate& row : LayoutTemplate()) {
    if (row.align != FormAlign::Right) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(surface_->Widget(row.control.id)))
      edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }

  // The template's button row has no room left, so the record's PDF is
  // offered where a click with the right button anywhere on the form finds
  // it (the fields keep their own edit menu).
  savePdf_ = new QAction(Q(form_.texts().sToolText[tooltext::kSavePdf]), this);
  connect(savePdf_, &QAction::triggered, this, [this] {
    form_.OnSavePdf();
    AfterHandler();
  });
  addAction(savePdf_);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  connect(surface_, &DialogSurface::clicked, this, &FormWindow::OnClicked);
  connect(surface_, &DialogSurface::selectionChanged, this, [this](int id) {
    form_.OnComboChanged(id);
    AfterHandler();
  });
  connect(surface_, &DialogSurface::edited, this, [this](int id) {
    form_.OnEditChanged(id);
    AfterHandler();
  });
  connect(surface_, &DialogSurface::titleChanged, this,
          [this] { setWindowTitle(Q(form_.dlg.Title())); });

  form_.OnInitDialog();
  AfterHandler();
}

FormWindow::~FormWindow() {
  Shutdown();
}

void FormWindow::SetChartPainter(ChartPainter painter) {
  chartPainter_ = std::move(painter);
  chart_->update();
}

void FormWindow::Tick() {
  // While the user decides about closing, the sequence sends nothing more:
  // the inverter is not written on, nor the form filled under the question.
  if (closed_ || asking_ || !form_.Ticking()) return;
  form_.OnFormPoll();
  AfterHandler();
}

void FormWindow::OnClicked(int id) {
  if (IsModeRadio(id)) {
    form_.OnRadioClicked(id);
  } else {
    // Print (4006) included: printing is the form's business, not the window's.
    form_.OnButton(id);
  }
  AfterHandler();
}

void FormWindow::AfterHandler() {
  if (chart_->geometry() != surface_->rect()) chart_->setGeometry(surface_->rect());
  if (form_.ChartRevision() == shownChart_) return;
  shownChart_ = form_.ChartRevision();
  chart_->update();
}

void FormWindow::Shutdown() {
  ticker_.Halt();
  if (closed_) return;
  closed_ = true;
  form_.OnClose();
}

void FormWindow::done(int result) {
  Shutdown();
  QDialog::done(result);
}

void FormWindow::reject() {
  if (closed_ || asking_) return;
  asking_ = true;
  const bool mayClose = form_.MayClose();
  asking_ = false;
  AfterHandler();  // a save shows its file's name
  if (mayClose) QDialog::reject();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter ends the form as its close box does.
      if (!event->isAutoRepeat()) reject();
      return;
    default:
      QDialog::keyPressEvent(event);  // Escape: reject
  }
}

}  // namespace pel
