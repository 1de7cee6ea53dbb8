#include "PdfPage.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QtPainterSurface.h"
#include "shell/ConfigFile.h"
#include "shell/Edition.h"

namespace pel {
namespace {

// The file and the writer are set up before the page drawn on them, so the
// page surface lives in a base of its own that is built first. The document
// is made in memory and goes to disk only when whole, through a file beside
// the old one whose every write is checked: a full disk or a failed write
// leaves the older PDF as it was, and the job fails.
struct PdfTarget {
  PdfTarget() : writer(&buffer) {}
  QBuffer buffer;
  QPdfWriter writer;
  QtPageSurface page{writer, [this](const QString& name) { writer.setTitle(name); }};
};

class PdfPageSurface : private PdfTarget, public ForwardingSurface {
 public:
  explicit PdfPageSurface(std::string path) : ForwardingSurface(page), path_(std::move(path)) {}

  bool Open(std::string& reason) {
    // Said now rather than after the page is drawn: the folder must take a
    // file beside the old one.
    const std::string probe = path_ + ".new";
    std::FILE* f = std::fopen(probe.c_str(), "ab");
    if (!f) {
      reason = std::strerror(errno);
      return false;
    }
    std::fclose(f);
    std::remove(probe.c_str());
    buffer.open(QIODevice::WriteOnly);
    writer.setResolution(kPdfDpi);
    // The whole sheet is the page: the layout's measures start at its corner.
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setCreator(QString::fromUtf8(EditionTable[0].Title.data(),
                                        static_cast<qsizetype>(EditionTable[0].Title.size())));
    return true;
  }

  bool EndDocument() override {
    if (!ForwardingSurface::EndDocument() || buffer.data().isEmpty()) return false;
    const QByteArray& bytes = buffer.data();
    return ReplaceFile(path_, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
  }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<Surface> MakePdfPage(const std::string& path, std::string& reason) {
  auto page = std::make_unique<PdfPageSurface>(path);
  if (!page->Open(reason)) return nullptr;
  return page;
}

}  // namespace pel
