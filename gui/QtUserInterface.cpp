#include "QtUserInterface.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>

#include "PdfPage.h"
#include "QtPainterSurface.h"
#include "SmallDialogs.h"
#include "SuggestedFile.h"
#include "shell/Edition.h"

namespace pel {

namespace {
QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

void QtUserInterface::SetMainWindow(QWidget* window, std::function<void()> endRun) {
  window_ = window;
  endRun_ = std::move(endRun);
}

void QtUserInterface::ShowMessage(const Message& m) {
  if (mode_ == UiMode::Recording) {
    messages.push_back(m);
    return;
  }
  // A box without a caption of its own carries the program's name.
  const QString caption = m.caption.empty() ? Q(std::string(EditionTable[0].Title)) : Q(m.caption);
  QMessageBox box(BoxIcon(m.icon), caption, Q(m.text), QMessageBox::Ok, Owner());
  if (!m.detail.empty()) box.setInformativeText(Q(m.detail));
  // A short text would give a box too narrow for its own caption.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int width = box.fontMetrics().horizontalAdvance(caption) + 160;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
}

bool QtUserInterface::AskOpenFile(const std::string& filter, const std::string& start,
                                  std::string& path) {
  // Without a folder of the caller's own, the user's documents of the tool.
  const QString folder = start.empty() ? OfferedFolder(Q(documentsDir_)) : Q(start);
  if (mode_ == UiMode::Recording) {
    offeredFolders.push_back(folder.toStdString());
    if (openFileAnswer.empty()) return false;
    path = openFileAnswer;
    return true;
  }
  const QString chosen = QFileDialog::getOpenFileName(Owner(), QString(), folder, Q(filter));
  if (chosen.isEmpty()) return false;
  path = QDir::toNativeSeparators(chosen).toStdString();
  return true;
}

namespace {

// The printer the dialog chose, with its page surface; released with it.
struct PrinterTarget {
  explicit PrinterTarget(std::unique_ptr<QPrinter> p)
      : printer(std::move(p)),
        page(*printer, [this](const QString& name) { printer->setDocName(name); }) {}
  std::unique_ptr<QPrinter> printer;
  QtPageSurface page;
};

class PrinterPage : private PrinterTarget, public ForwardingSurface {
 public:
  explicit PrinterPage(std::unique_ptr<QPrinter> printer)
      : PrinterTarget(std::move(printer)), ForwardingSurface(page) {}
};

}  // namespace

std::unique_ptr<Surface> QtUserInterface::AskPrinter() {
  ++printDialogs;
  const QString documents = OfferedFolder(Q(documentsDir_));
  if (mode_ == UiMode::Recording) {
    offeredFolders.push_back(documents.toStdString());
    return nullptr;  // a modal dialog would block the test
  }
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(QPageLayout::Portrait);
  // The record is laid out from the sheet's corner, as the PDF is.
  printer->setFullPage(true);
  printer->setPrintRange(QPrinter::Selection);
  QPrintDialog dialog(printer.get(), window_);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
  // Printing to a file is how this desktop saves the record as PDF.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  printer->setDocName(QStringLiteral("Pellator record"));
  // Qt's print dialog offers "Print to File" in the current folder when that
  // lies in the home folder, else in the home folder itself. For the moment
  // of the dialog the current folder is the documents folder, where the
  // record's layout files, its other PDFs and the certificates go.
  const QString before = QDir::currentPath();
  const bool moved = QDir::setCurrent(documents);
  const int answer = dialog.exec();
  if (moved) QDir::setCurrent(before);
  if (answer != QDialog::Accepted) return nullptr;
  if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
    const std::string path = printer->outputFileName().toStdString();
    std::string reason;
    std::unique_ptr<Surface> pdf = PdfPage(path, reason);
    if (!pdf) ShowMessage({path, "", MessageIcon::Error, reason});
    return pdf;
  }
  return std::make_unique<PrinterPage>(std::move(printer));
}

std::unique_ptr<Surface> QtUserInterface::PdfPage(const std::string& path, std::string& reason) {
  return MakePdfPage(path, reason);
}

bool QtUserInterface::AskSecret(const std::string& prompt, std::string& secret) {
  if (mode_ == UiMode::Recording) {
    if (secretAnswer.empty()) return false;
    secret = secretAnswer;
    return true;
  }
  bool ok = false;
  QString typed = QInputDialog::getText(window_, QApplication::applicationName(), Q(prompt),
                                        QLineEdit::Password, QString(), &ok);
  if (ok) secret = typed.toStdString();
  typed.fill(QChar(' '));  // leave no copy of the code behind in this string
  return ok;
}

namespace {
// On a Linux desktop the file goes to xdg-open, which Qt starts and forgets:
// it reports success even when no program can show a PDF. So ask first which
// program the desktop would take; none at all (or no xdg-utils) is a failure
// the user is told about. A query that does not answer in time is not taken
// as a no.
bool ViewerFor(const QString& file) {
#if defined(Q_OS_LINUX)
  QProcess mime;
  mime.start(QStringLiteral("xdg-mime"),
             {QStringLiteral("query"), QStringLiteral("filetype"), file});
  if (!mime.waitForFinished(3000)) return mime.error() != QProcess::FailedToStart;
  const QString type = QString::fromUtf8(mime.readAllStandardOutput()).trimmed();
  if (type.isEmpty()) return true;
  QProcess viewer;
  viewer.start(QStringLiteral("xdg-mime"),
               {QStringLiteral("query"), QStringLiteral("default"), type});
  if (!viewer.waitForFinished(3000)) return true;
  return !viewer.readAllStandardOutput().trimmed().isEmpty();
#else
  (void)file;
  return true;
#endif
}
}  // namespace

bool QtUserInterface::OpenDocument(const std::string& path) {
  if (mode_ == UiMode::Recording) {
    documents.push_back(path);
    return true;
  }
  const QString absolute = QDir::current().absoluteFilePath(Q(path));
  if (!QFileInfo(absolute).isFile() || !ViewerFor(absolute)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

bool QtUserInterface::AskYesNo(const Message& m) {
  if (mode_ == UiMode::Recording) {
    questions.push_back(m);
    return yesNoAnswer;
  }
  const QString caption = m.caption.empty() ? Q(std::string(EditionTable[0].Title)) : Q(m.caption);
  QMessageBox box(QMessageBox::Warning, caption, Q(m.text), QMessageBox::Yes | QMessageBox::No,
                  window_);
  // A stray Enter keeps the operation running.
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  if (!m.detail.empty()) box.setInformativeText(Q(m.detail));
  return box.exec() == QMessageBox::Yes;
}

SaveChoice QtUserInterface::AskSaveOrDiscard(const SaveQuestion& q) {
  if (mode_ == UiMode::Recording) {
    saveQuestions.push_back(q);
    return saveChoice;
  }
  const Message& m = q.message;
  const QString caption = m.caption.empty() ? Q(std::string(EditionTable[0].Title)) : Q(m.caption);
  QMessageBox box(QMessageBox::Warning, caption, Q(m.text), QMessageBox::NoButton, Owner());
  if (!m.detail.empty()) box.setInformativeText(Q(m.detail));
  // The labels come with the question: Qt's own would follow Qt's
  // translations, not the window's language.
  QPushButton* save = box.addButton(Q(q.save), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(Q(q.discard), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(Q(q.cancel), QMessageBox::RejectRole);
  // A second Enter saves, which only asks for a file; Escape goes back.
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return SaveChoice::Save;
  if (box.clickedButton() == discard) return SaveChoice::Discard;
  return SaveChoice::Cancel;
}

void QtUserInterface::RunAbout(const std::string& title, const std::string& group,
                               const std::string (&lines)[4]) {
  RunDialog(new AboutBox(title, group, lines, window_));
}

void QtUserInterface::RunPlaceholderDialog() {
  RunDialog(new PlaceholderDialog(window_));
}

void QtUserInterface::RunForm(const FormHandover& handover) {
  if (!formMaker_) return;
  RunDialog(formMaker_(handover, window_));
}

bool QtUserInterface::AskSaveFile(const std::string& filter, std::string& path) {
  const QString folder = OfferedFolder(Q(documentsDir_));
  if (mode_ == UiMode::Recording) {
    saveFilters.push_back(filter);
    offeredFolders.push_back(folder.toStdString());
    if (saveFileAnswer.empty()) return false;
    path = saveFileAnswer;
    return true;
  }
  // No suffix of the dialog's own: the form adds ".dat" by its own rule.
  const QString chosen = QFileDialog::getSaveFileName(Owner(), QString(), folder, Q(filter));
  if (chosen.isEmpty()) return false;
  path = QDir::toNativeSeparators(chosen).toStdString();
  return true;
}

QWidget* QtUserInterface::Owner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return window_;
}

void QtUserInterface::RunDialog(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  lastDialog_ = dialog;
  if (mode_ == UiMode::Recording) {
    dialog->show();
    return;
  }
  dialog->exec();
}

void QtUserInterface::EndMainWindow() {
  ++endRequests;
  if (endRun_) endRun_();
}

}  // namespace pel
