/*
 * Shows trend curves beside a list of quantities to tick, either from the live store or from a log
 * file read into fileStore_. Shown picks the store; FillList builds the list from its columns, and
 * ApplyChoice turns the ticked names into the chart's series. OpenLog and ShowLive swap the store
 * and then call Retranslate, which brings texts, list and series into line with it. OnRefresh
 * moves the live view on, and the save methods render the chart again onto an image or a PDF page.
 */
#include "TrendWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "SuggestedFile.h"
#include "TrendChartView.h"
#include "pages/DeviceQuantities.h"
#include "text/FillIn.h"
#include "trend/CsvLogReader.h"

namespace pel {
namespace {

// What a technician looks at first: the power fed in against what the
// strings deliver, and a grid voltage.
const std::set<std::string> kFirstChoice = {"AC power", "PV1 power", "PV2 power", "Voltage R"};

}  // namespace

TrendWindow::TrendWindow(const TrendStore& live, const ToolTextArray& words, QWidget* parent)
    : QWidget(parent, Qt::Window), live_(live), words_(words), chosen_(kFirstChoice) {
  setObjectName(QStringLiteral("trendWindow"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("trendQuantities"));
  list_->setMaximumWidth(230);
  chart_ = new TrendChartView(this);
  chart_->setObjectName(QStringLiteral("trendChart"));
  source_ = new QLabel(this);
  pause_ = new QPushButton(this);
  pause_->setCheckable(true);
  follow_ = new QPushButton(this);
  open_ = new QPushButton(this);
  liveButton_ = new QPushButton(this);
  png_ = new QPushButton(this);
  pdf_ = new QPushButton(this);

  auto* top = new QHBoxLayout;
  top->addWidget(list_);
  top->addWidget(chart_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pause_);
  buttons->addWidget(follow_);
  buttons->addSpacing(16);
  buttons->addWidget(source_, 1);
  buttons->addWidget(open_);
  buttons->addWidget(liveButton_);
  buttons->addSpacing(16);
  buttons->addWidget(png_);
  buttons->addWidget(pdf_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  resize(1100, 560);

  chart_->SetStore(&live_);
  FillList();
  Retranslate();
  if (!live_.Empty()) chart_->View().OnNewest(live_.Newest());

  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // The item carries the column's own name, as its visible text changes with the language.
    const std::string name = item->data(Qt::UserRole).toString().toStdString();
    if (item->checkState() == Qt::Checked)
      chosen_.insert(name);
    else
      chosen_.erase(name);
    ApplyChoice();
  });
  connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
    if (paused)
      chart_->View().Pause();
    else
      chart_->View().Follow();
    chart_->update();
  });
  connect(follow_, &QPushButton::clicked, this, [this] {
    // Called directly as well, because setChecked emits toggled only when the button was down.
    chart_->View().Follow();
    pause_->setChecked(false);
    chart_->update();
  });
  connect(chart_, &TrendChartView::followingChanged, this, [this](bool following) {
    // The view has already changed; without the blocker, setChecked would run the toggled handler
    // and call Pause or Follow on it again.
    const QSignalBlocker quiet(pause_);
    pause_->setChecked(!following);
  });
  connect(open_, &QPushButton::clicked, this, &TrendWindow::OnOpenLog);
  connect(liveButton_, &QPushButton::clicked, this, &TrendWindow::ShowLive);
  connect(png_, &QPushButton::clicked, this, &TrendWindow::OnSavePng);
  connect(pdf_, &QPushButton::clicked, this, &TrendWindow::OnSavePdf);
}

TrendWindow::~TrendWindow() = default;

QString TrendWindow::Word(size_t index) const {
  return QString::fromStdString(words_[index]);
}

// A quantity of the page by its name in the window's language; a column of
// another log by its own name.
QString TrendWindow::Label(const LogColumn& column) const {
  for (const QuantityRow& row : DeviceQuantities)
    if (column.name == row.name) return Word(row.nameText);
  return QString::fromStdString(column.name);
}

const TrendStore& TrendWindow::Shown() const {
  return fileStore_ ? *fileStore_ : live_;
}

void TrendWindow::FillList() {
  // Setting an item's data emits itemChanged before its check mark is set. Unblocked, the handler
  // would see it unchecked and erase the name from chosen_, losing the user's choice.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const LogColumn& column : Shown().Columns()) {
    QString text = Label(column);
    if (!column.unit.empty())
      text += QStringLiteral(" (%1)").arg(QString::fromStdString(column.unit));
    auto* item = new QListWidgetItem(text, list_);
    item->setData(Qt::UserRole, QString::fromStdString(column.name));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(chosen_.count(column.name) ? Qt::Checked : Qt::Unchecked);
  }
  ApplyChoice();
}

// A series refers to its column by index, so this must run again whenever the store changes. Names
// in chosen_ that the store lacks are passed over but kept: they show again once a store with them
// returns.
void TrendWindow::ApplyChoice() {
  std::vector<TrendSeries> series;
  const auto& columns = Shown().Columns();
  for (size_t c = 0; c < columns.size(); ++c)
    if (chosen_.count(columns[c].name)) series.push_back({c, Label(columns[c]).toStdString()});
  chart_->SetSeries(std::move(series));
}

void TrendWindow::Choose(const std::set<std::string>& names) {
  chosen_ = names;
  FillList();
}

// Also the last step of a change of store: title, file name and the live button depend on
// fileStore_, and FillList rebuilds the labels.
void TrendWindow::Retranslate() {
  setWindowTitle(fileStore_ ? QStringLiteral("%1 - %2").arg(Word(tooltext::kTrendTitle),
                                                            QFileInfo(fileName_).fileName())
                            : Word(tooltext::kTrendTitle));
  pause_->setText(Word(tooltext::kTrendPause));
  follow_->setText(Word(tooltext::kTrendFollow));
  open_->setText(Word(tooltext::kTrendOpenLog));
  liveButton_->setText(Word(tooltext::kTrendLive));
  png_->setText(Word(tooltext::kTrendSavePng));
  pdf_->setText(Word(tooltext::kSavePdf));
  source_->setText(fileStore_ ? QFileInfo(fileName_).fileName() : QString());
  liveButton_->setEnabled(fileStore_ != nullptr);
  chart_->SetNoDataText(Word(tooltext::kTrendNoData));
  FillList();
}

void TrendWindow::OnRefresh() {
  if (fileStore_ || live_.Empty()) return;
  TrendView& view = chart_->View();
  // Told before the checks below, so that a hidden or paused view still gets the newest time.
  view.OnNewest(live_.Newest());
  // Only a view that shows the newest values has anything new to paint, and
  // a long one only once the newest refresh has moved on by about a pixel
  // column's time: a day's view moves a pixel in about two minutes, and
  // painting it at every refresh would be a day's lines each second. Five
  // seconds at most, so that it still looks alive.
  if (!isVisible() || !view.Following()) return;
  // Ten minutes on a chart 800 wide is 600000 / 800 = 750 ms per pixel; a day is 108000 ms, which
  // kMostPaintDelayMs cuts down.
  const int64_t pixel = view.Span() / std::max(1, chart_->width());
  if (live_.Newest() - paintedNewest_ < std::min<int64_t>(pixel, kMostPaintDelayMs)) return;
  paintedNewest_ = live_.Newest();
  chart_->update();
}

void TrendWindow::Warn(const QString& text) {
  if (onWarning)
    onWarning(text.toStdString());
  else
    QMessageBox::warning(this, Word(tooltext::kTrendTitle), text);
}

bool TrendWindow::OpenLog(const QString& path) {
  CsvLogContent content = ReadCsvLog(path.toStdString());
  if (content.result != CsvLogContent::Result::Ok) {
    // The reader's own reason stands unless the result is one that has a text in the window's
    // language.
    std::string why = content.reason;
    if (content.result == CsvLogContent::Result::NotALog) why = words_[tooltext::kCsvNotALog];
    if (content.result == CsvLogContent::Result::BadRow)
      why = FillIn(words_[tooltext::kCsvBadRow], {std::to_string(content.line)});
    Warn(QString::fromStdString(
        FillIn(words_[tooltext::kTrendLogNotRead], {path.toStdString(), why})));
    return false;
  }
  fileStore_ = std::move(content.store);
  fileName_ = path;
  // The assignment above let go of an earlier log's store, so the chart needs the new pointer
  // before it can paint again.
  chart_->SetStore(fileStore_.get());
  if (!fileStore_->Empty()) chart_->View().ShowAll(fileStore_->Oldest(), fileStore_->Newest());
  // When the button was up this emits toggled, whose handler pauses the view.
  pause_->setChecked(true);
  Retranslate();
  return true;
}

void TrendWindow::ShowLive() {
  // The chart lets go of the log's store before reset frees it.
  chart_->SetStore(&live_);
  fileStore_.reset();
  fileName_.clear();
  // A fresh view drops the log's zoom, position and cursor; OnNewest then gives it the live time.
  chart_->View() = TrendView();
  if (!live_.Empty()) chart_->View().OnNewest(live_.Newest());
  pause_->setChecked(false);
  Retranslate();
}

bool TrendWindow::SavePng(const QString& path) const {
  QImage image(chart_->size(), QImage::Format_RGB32);
  // The image takes over the screen's resolution: 96 dpi / 0.0254 gives 3779 dots per metre. Text
  // sized by dpi then comes out as on the screen.
  image.setDotsPerMeterX(static_cast<int>(chart_->logicalDpiX() / 0.0254));
  image.setDotsPerMeterY(static_cast<int>(chart_->logicalDpiY() / 0.0254));
  {
    // The painter must be gone before the image is saved, hence the block.
    QPainter painter(&image);
    chart_->Render(painter, image.size());
  }
  // QSaveFile replaces the target only in commit, so a return before that leaves an existing file
  // as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, "PNG")) return false;
  return file.commit();
}

bool TrendWindow::SavePdf(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  {
    QPdfWriter pdf(&file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // Set before width and height are read: A4 landscape less 10 mm on each side is 277 x 190 mm,
    // about 3270 x 2244 units at 300 dpi.
    pdf.setResolution(300);
    pdf.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    chart_->Render(painter, QSize(pdf.width(), pdf.height()));
    // Ending the painter writes the rest of the PDF to the file, which must happen before commit.
    painter.end();
  }
  return file.commit();
}

void TrendWindow::OnOpenLog() {
  const QString path = QFileDialog::getOpenFileName(this, Word(tooltext::kTrendOpenLog),
                                                    documentsDir_, Word(tooltext::kCsvFilter));
  if (!path.isEmpty()) OpenLog(path);
}

void TrendWindow::OnSavePng() {
  const QString path = QFileDialog::getSaveFileName(
      this, Word(tooltext::kTrendSavePng),
      SuggestedFile(documentsDir_, QStringLiteral("trend"), QStringLiteral("png")),
      Word(tooltext::kTrendPngFilter));
  if (path.isEmpty()) return;
  const QString file = WithSuffix(path, QStringLiteral("png"));
  if (!SavePng(file))
    Warn(
        QString::fromStdString(FillIn(words_[tooltext::kMonitorNotWritten], {file.toStdString()})));
}

void TrendWindow::OnSavePdf() {
  const QString path = QFileDialog::getSaveFileName(
      this, Word(tooltext::kSavePdf),
      SuggestedFile(documentsDir_, QStringLiteral("trend"), QStringLiteral("pdf")),
      Word(tooltext::kTrendPdfFilter));
  if (path.isEmpty()) return;
  const QString file = WithSuffix(path, QStringLiteral("pdf"));
  // A failed open, painter or commit all come back as false, so the user gets one text that names
  // the file.
  if (!SavePdf(file))
    Warn(
        QString::fromStdString(FillIn(words_[tooltext::kMonitorNotWritten], {file.toStdString()})));
}

}  // namespace pel
