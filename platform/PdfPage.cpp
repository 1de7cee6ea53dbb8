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

class PdfPageSurface : public Surface {
 public:
  explicit PdfPageSurface(const QString& path) : file_(path), writer_(&file_) {}

  bool Open(std::string& reason) {
    if (!file_.open(QIODevice::WriteOnly)) {
      reason = file_.errorString().toStdString();
      return false;
    }
    writer_.setResolution(kPdfDpi);
    // The whole sheet is the page: the layout's measures start at its corner.
    writer_.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer_.setCreator(QString::fromUtf8(EditionTable[0].Title.data(),
                                         static_cast<qsizetype>(EditionTable[0].Title.size())));
    return true;
  }

  int DpiX() const override { return page_.DpiX(); }
  int DpiY() const override { return page_.DpiY(); }
  void SetFont(const FontSpec& font) override { page_.SetFont(font); }
  void SetPen(const Pen& pen) override { page_.SetPen(pen); }
  void SetTextColour(Rgb colour) override { page_.SetTextColour(colour); }
  void SetTextBackground(Rgb colour) override { page_.SetTextBackground(colour); }
  void Line(int x1, int y1, int x2, int y2) override { page_.Line(x1, y1, x2, y2); }
  void Rectangle(int l, int t, int r, int b) override { page_.Rectangle(l, t, r, b); }
  void Fill(int l, int t, int r, int b, Rgb colour) override { page_.Fill(l, t, r, b, colour); }
  void Text(int x, int y, const std::string& text) override { page_.Text(x, y, text); }
  void RadioMarker(int l, int t, int r, int b, bool checked) override {
    page_.RadioMarker(l, t, r, b, checked);
  }
  bool BeginDocument(const std::string& jobName) override { return page_.BeginDocument(jobName); }
  // The old file stays as it was unless the whole new one was written.
  bool EndDocument() override { return page_.EndDocument() && file_.commit(); }

 private:
  QSaveFile file_;
  QPdfWriter writer_;
  QtPageSurface page_{writer_, [this](const QString& name) { writer_.setTitle(name); }};
};

}  // namespace

std::unique_ptr<Surface> MakePdfPage(const std::string& path, std::string& reason) {
  auto page = std::make_unique<PdfPageSurface>(QString::fromStdString(path));
  if (!page->Open(reason)) return nullptr;
  return page;
}

}  // namespace pel
