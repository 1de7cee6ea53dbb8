#pragma once
// The manual's pages: the document laid out on A4 with its headings kept with
// what follows them, a contents page, the places of the headings for the
// bookmarks and links, and the pages painted into the PDF with a footer.

#include <QHash>
#include <QList>
#include <QPagedPaintDevice>
#include <QString>
#include <QTextDocument>

#include "PdfOutline.h"

namespace manual {

struct Heading {
  int level = 1;
  QString number;  // "2.4", "A.1"; empty for an unnumbered heading
  QString text;    // as it stands: "2.4 Auto Test"
  int position = 0;
  QString anchor;  // the contents' link target: "h12"
};

// The headings of levels 1 to 3, in order.
QList<Heading> Headings(const QTextDocument& doc);

class ManualPages {
 public:
  // A4 with these margins in millimetres.
  ManualPages(QTextDocument& doc, double marginMm);

  // Lays the document out with a contents page before its first chapter and
  // returns the number of pages.
  int Lay();
  // Each page painted into `device`, which must be set up as A4 portrait
  // without margins.
  bool Paint(QPagedPaintDevice& device, const QString& footer) const;

  // The bookmarks, and the places of the link targets ("h12", "sec-2.4").
  QList<OutlineEntry> Outline() const;
  QHash<QString, PdfPlace> Places() const;
  const QList<Heading>& headings() const { return headings_; }
  int pageCount() const { return pageCount_; }
  QSizeF textArea() const { return text_; }

 private:
  QTextDocument& doc_;
  double margin_;  // in document units
  QSizeF page_;    // the whole page, in document units
  QSizeF text_;    // its text area
  QList<Heading> headings_;
  int contentsPosition_ = -1;
  int firstEntry_ = 0;  // the first heading the contents list
  int pageCount_ = 0;

  double TopOf(int position) const;
  PdfPlace PlaceOf(int position) const;
  int PageOf(int position) const;
  void BreakBeforeChapters();
  bool KeepHeadingsWithText();
  void InsertContents();
  void FillInPageNumbers();
};

}  // namespace manual
