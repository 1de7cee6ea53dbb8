/*
 * Opens a port, searches it for units while a modal dialog is up, and returns the address of the
 * one picked. Run() opens the port and starts the timer; each Tick() advances the scan, lists what
 * is new and sets the timer again, until Stop() ends both timer and port. The list stays usable
 * after that, its rows in the order of the scan's results.
 */
#include "FindInverterDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/FoundUnitText.h"
#include "text/FillIn.h"
#include "text/ToolTexts.h"

namespace pel {

namespace {
QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

FindInverterDialog::FindInverterDialog(SerialPort& port, LinePort& line, PollWatch& watch,
                                       const Texts& texts, std::string portName,
                                       const std::string& addressCaption, QWidget* parent)
    : QDialog(parent),
      port_(port),
      line_(line),
      watch_(watch),
      texts_(texts),
      portName_(std::move(portName)) {
  const auto& tool = texts_.sToolText;
  setWindowTitle(Q(tool[tooltext::kFindTitle]));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(Q(FillIn(tool[tooltext::kFindChoose], {addressCaption})), this);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("found"));
  layout->addWidget(list_);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  layout->addWidget(status_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  use_ = buttons->button(QDialogButtonBox::Ok);
  use_->setEnabled(false);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::currentRowChanged, this,
          [this](int row) { use_->setEnabled(row >= 0); });
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(480, 320);
  // Each Tick() picks its own delay; one that returns without setting the timer again ends the
  // search.
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &FindInverterDialog::Tick);
}

FindInverterDialog::~FindInverterDialog() {
  timer_.stop();
  port_.Close();
}

std::optional<uint8_t> FindInverterDialog::Run() {
  PortFailure failure;
  if (port_.Open(portName_, failure) != PortOpenResult::Ok) {
    // The dialog still opens, to show the reason; with no scan the list stays empty and OK
    // disabled.
    Stop(Q(texts_.sTitleString[59] + "\n" + failure.reason + "\n" + failure.remedy));
  } else {
    scan_ = std::make_unique<AddressScan>(port_, AddressScan::Range{}, &watch_);
    start_ = std::chrono::steady_clock::now();
    // Fires only once exec() below runs the event loop.
    timer_.start(0);
  }
  const int result = exec();
  // The user may accept or cancel in mid-scan, so the port is closed here too.
  timer_.stop();
  port_.Close();
  // Row n is Found()[n], since Tick() appends in that order; scan_ is null if the port did not
  // open.
  const int row = list_->currentRow();
  if (result != QDialog::Accepted || !scan_ || row < 0 ||
      static_cast<size_t>(row) >= scan_->Found().size())
    return std::nullopt;
  return scan_->Found()[static_cast<size_t>(row)].address;
}

void FindInverterDialog::Stop(const QString& why) {
  timer_.stop();
  port_.Close();
  status_->setText(why);
}

void FindInverterDialog::Tick() {
  PortFailure failure;
  // Units found before the failure stay listed and can still be chosen.
  if (port_.Failed(failure)) {
    Stop(Q(failure.reason + "\n" + failure.remedy));
    return;
  }
  auto nowMs = [this] {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  };
  // A device server's connection is made first: requests sent before it
  // stands would go nowhere and their addresses be missed.
  if (!line_.Ready()) {
    timer_.start(1);
    return;
  }
  scan_->Tick(nowMs());
  const auto& tool = texts_.sToolText;
  // shown_ counts the units already listed: at 1 with three found, units 1 and 2 are added.
  while (shown_ < scan_->Found().size()) {
    list_->addItem(Q(FoundUnitText(scan_->Found()[shown_++], tool)));
    // Selecting the first unit enables OK; later finds leave the user's choice alone.
    if (list_->currentRow() < 0) list_->setCurrentRow(0);
  }
  if (!scan_->Done()) {
    status_->setText(Q(FillIn(tool[tooltext::kFindProgress],
                              {std::to_string(scan_->Current()), std::to_string(247)})));
    // The scan names its next moment: the first look for an answer when it
    // can be whole, then every frame gap.
    const uint64_t now = nowMs();
    // Due at 120 with now at 100 waits 20 ms; an overdue moment gives 0, where the unsigned
    // difference would wrap.
    timer_.start(static_cast<int>(scan_->DueMs() > now ? scan_->DueMs() - now : 0));
    return;
  }
  // With units found, the empty text clears the last progress line.
  Stop(scan_->Found().empty() ? Q(FillIn(tool[tooltext::kFindNone], {"1", "247"})) : QString());
}

}  // namespace pel
