/*
 * Lists the records of the instruments' ring in a window and saves them to a text file. Poll
 * ticks, a fallback timer, showing the window and releasing Pause all lead to Refresh, which
 * appends what the ring gained since next_ and moves next_ on. Saving reads the ring itself rather
 * than the list, so it ignores Pause. The instruments and the texts are held by reference and must
 * outlive the window.
 */
#include "LineMonitorWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include "LineLogView.h"
#include "SuggestedFile.h"
#include "link/LineInstruments.h"
#include "text/FillIn.h"

namespace pel {

LineMonitorWindow::LineMonitorWindow(LineInstruments& instruments, const ToolTextArray& words,
                                     QWidget* parent)
    : QWidget(parent, Qt::Tool), instruments_(instruments), words_(words) {
  view_ = new LineLogView(this);
  view_->SetMaximumLines(instruments.Ring().Capacity());
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  pause_ = new QPushButton(this);
  pause_->setCheckable(true);
  clear_ = new QPushButton(this);
  save_ = new QPushButton(this);
  Retranslate();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pause_);
  buttons->addWidget(clear_);
  buttons->addStretch();
  buttons->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_);
  layout->addLayout(buttons);
  resize(900, 420);

  timer_ = new QTimer(this);
  timer_->setInterval(kQuietRefreshMs);
  connect(timer_, &QTimer::timeout, this, &LineMonitorWindow::Refresh);
  // Releasing Pause looks at once instead of waiting for the next tick or timeout.
  connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
    paused_ = paused;
    if (!paused) Refresh();
  });
  connect(clear_, &QPushButton::clicked, this, [this] {
    instruments_.Ring().Clear();
    // Moved past the cleared records, so the next look doesn't report them as a gap.
    next_ = instruments_.Ring().NextSequence();
    view_->Clear();
  });
  connect(save_, &QPushButton::clicked, this, &LineMonitorWindow::OnSave);
}

QString LineMonitorWindow::Word(size_t index) const {
  return QString::fromStdString(words_[index]);
}

// Lines already listed keep the words they were appended with; only the caption and buttons change
// here.
void LineMonitorWindow::Retranslate() {
  setWindowTitle(Word(tooltext::kMonitorTitle));
  pause_->setText(Word(tooltext::kMonitorPause));
  clear_->setText(Word(tooltext::kMonitorClear));
  save_->setText(Word(tooltext::kMonitorSave));
}

// Catches up on what came while hidden, then starts the timer, which Refresh restarts only if it
// is already running.
void LineMonitorWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Refresh();
  timer_->start();
}

void LineMonitorWindow::hideEvent(QHideEvent* event) {
  timer_->stop();
  QWidget::hideEvent(event);
}

QString LineMonitorWindow::LineOf(const FrameRecord& record) const {
  if (record.runStart)
    return QStringLiteral("-------- %1 --------").arg(Word(tooltext::kMonitorRunStart));
  return QString::fromStdString(FormatFrameLine(record));
}

QString LineMonitorWindow::WithTextSuffix(const QString& path) {
  return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".txt") : path;
}

void LineMonitorWindow::AfterPollTick() {
  // The elapsed time means nothing before the first look, so validity is asked first.
  if (isVisible() && (!shown_.isValid() || shown_.elapsed() >= kRefreshMs)) Refresh();
}

void LineMonitorWindow::Refresh() {
  shown_.restart();
  // Each look puts the timeout off by a full interval, so the timer fires only after a quiet
  // spell.
  if (timer_->isActive()) timer_->start();
  const FrameRing& ring = instruments_.Ring();
  // While paused next_ stays put, which lets the release take everything since.
  if (paused_ || ring.NextSequence() == next_) return;
  size_t k = ring.IndexOf(next_);
  QStringList batch;
  // The ring has dropped records not yet listed: with next_ at 500 and the oldest at 620, the line
  // reports 120. At next_ 0 no gap is reported.
  if (ring.Size() > 0 && ring.At(0).sequence > next_ && next_ != 0)
    batch << QString::fromStdString(
        FillIn(words_[tooltext::kMonitorNotShown], {std::to_string(ring.At(0).sequence - next_)}));
  for (; k < ring.Size(); ++k) batch << LineOf(ring.At(k));
  next_ = ring.NextSequence();
  // The view follows the newest line only when the user has not scrolled
  // away from it.
  if (!batch.isEmpty()) view_->Append(batch);
}

bool LineMonitorWindow::SaveTo(const QString& path) const {
  // QSaveFile writes to a temporary file, so a return before commit leaves an existing file as it
  // was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  const FrameRing& ring = instruments_.Ring();
  for (size_t k = 0; k < ring.Size(); ++k) {
    const std::string line = LineOf(ring.At(k)).toStdString() + "\n";
    if (file.write(line.data(), static_cast<qint64>(line.size())) !=
        static_cast<qint64>(line.size()))
      return false;
  }
  return file.commit();
}

void LineMonitorWindow::OnSave() {
  // In the documents folder, where the tool's other files go, with a dated
  // name: not in whatever folder the program was started from.
  const QString suggestion =
      SuggestedFile(documentsDir_, QStringLiteral("line"), QStringLiteral("txt"));
  const QString title = Word(tooltext::kMonitorSaveTitle);
  const QString filter = Word(tooltext::kMonitorSaveFilter);
  QString path = askSave_ ? askSave_(this, title, suggestion, filter)
                          : QFileDialog::getSaveFileName(this, title, suggestion, filter);
  if (path.isEmpty()) return;
  // Done before saving, so a warning names the file that was really tried.
  path = WithTextSuffix(path);
  if (!SaveTo(path))
    QMessageBox::warning(
        this, Word(tooltext::kMonitorTitle),
        QString::fromStdString(FillIn(words_[tooltext::kMonitorNotWritten], {path.toStdString()})));
}

}  // namespace pel
