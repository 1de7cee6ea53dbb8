#include "PdfPage.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include "QtPainterSurface.h"
#include "shell/Edition.h"

namespace pel {
namespace {

// The file and the writer are set up before the page drawn on them, so the
// page surface lives in a base of its own that is built first.
struct PdfTarget {
  explicit PdfTarget(const QString& path) : file(path), writer(&file) {}
  QSaveFile file;
  QPdfWriter writer;
  QtPageSurface page{writer, [this](const QString& name) { writer.setTitle(name); }};
};

class PdfPageSurface : private PdfTarget, public ForwardingSurface {
 public:
  explicit PdfPageSurface(const QString& path) : PdfTarget(path), ForwardingSurface(page) {}

  bool Open(std::string& reason) {
    if (!file.open(QIODevice::WriteOnly)) {
      reason = file.errorString().toStdString();
      return false;
    }
    writer.setResolution(kPdfDpi);
    // The whole sheet is the page: the layout's measures start at its corner.
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setCreator(QString::fromUtf8(EditionTable[0].Title.data(),
                                        static_cast<qsizetype>(EditionTable[0].Title.size())));
    return true;
  }

  // The old file stays as it was unless the whole new one was written.
  bool EndDocument() override { return ForwardingSurface::EndDocument() && file.commit(); }
};

}  // namespace

std::unique_ptr<Surface> MakePdfPage(const std::string& path, std::string& reason) {
  auto page = std::make_unique<PdfPageSurface>(QString::fromStdString(path));
  if (!page->Open(reason)) return nullptr;
  return page;
}

}  // namespace pel
