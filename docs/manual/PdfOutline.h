#pragma once
// Bookmarks and links inside a PDF that Qt's writer made. Qt's writer draws a
// link for every anchor of a text document, as a link to the address it
// names, and writes no outline. A link to "#name" is made here into a jump to
// that place in the document, and an outline is added, both in one update
// appended to the file, as the PDF format provides for changes to a file:
// every object Qt wrote stays as it was.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace manual {

// A place on a page: page index from 0, height above the page's foot in points.
struct PdfPlace {
  int page = 0;
  double y = 0;
};

struct OutlineEntry {
  QString title;
  int level = 1;  // 1 a chapter, 2 its sections, 3 theirs
  PdfPlace place;
};

struct OutlineResult {
  QByteArray pdf;       // empty on failure
  QString error;        // why it failed
  QStringList unknown;  // link targets with no place: "#sec-9.9"
  int links = 0;        // internal links made
};

OutlineResult AddOutlineAndLinks(const QByteArray& pdf, const QList<OutlineEntry>& outline,
                                 const QHash<QString, PdfPlace>& places);

}  // namespace manual
