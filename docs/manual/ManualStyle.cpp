#include "ManualStyle.h"

#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

namespace manual {
namespace {

const QColor kLinkColour(0, 70, 150);
const QColor kRuleColour(150, 150, 150);
const QColor kHeaderShade(230, 233, 238);
const QColor kCodeShade(242, 242, 242);

// Qt shapes text without ligatures when the letters are spaced apart; a
// spacing of a twentieth of a pixel is not seen on the page.
constexpr double kLigatureBreakingSpacing = 0.05;

// Qt's Markdown reader gives code its generic "monospace" family, which the
// offscreen platform may resolve to a proportional face.
bool IsCode(const QTextCharFormat& format) {
  return format.fontFixedPitch() ||
         format.fontFamilies().toStringList().contains(QStringLiteral("monospace"));
}

template <class Change>
void ForEachFragment(QTextDocument& doc, Change change) {
  struct Piece {
    int position, length;
    QTextCharFormat format;
  };
  QList<Piece> pieces;  // applied after the walk, which a change would upset
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      QTextCharFormat format;
      if (change(block, f, format)) pieces.append({f.position(), f.length(), format});
    }
  for (const Piece& p : pieces) {
    QTextCursor cursor(&doc);
    cursor.setPosition(p.position);
    cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(p.format);
  }
}

// A block of a code listing: every fragment of it is code, outside a table.
bool IsCodeBlock(const QTextBlock& block) {
  if (block.text().isEmpty() || QTextCursor(block).currentTable()) return false;
  for (auto it = block.begin(); !it.atEnd(); ++it)
    if (!IsCode(it.fragment().charFormat())) return false;
  return true;
}

void StyleCode(QTextDocument& doc) {
  ForEachFragment(doc, [](const QTextBlock&, const QTextFragment& f, QTextCharFormat& format) {
    if (!IsCode(f.charFormat())) return false;
    format.setFontFamilies({QString::fromLatin1(kCodeFamily)});
    format.setFontFixedPitch(true);
    return true;
  });
  // A listing is set a little smaller than the text, and a line too long for
  // the page wraps rather than run off its edge.
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (!IsCodeBlock(block)) continue;
    QTextBlockFormat format = block.blockFormat();
    format.setBackground(kCodeShade);
    format.setNonBreakableLines(false);
    format.setLeftMargin(format.leftMargin() + 8);
    QTextCursor cursor(block);
    cursor.setBlockFormat(format);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat smaller;
    smaller.setFontPointSize(kCodePoints);
    cursor.mergeCharFormat(smaller);
  }
}

void StyleLinks(QTextDocument& doc) {
  ForEachFragment(doc, [](const QTextBlock&, const QTextFragment& f, QTextCharFormat& format) {
    if (!f.charFormat().isAnchor() || f.charFormat().anchorHref().isEmpty()) return false;
    format.setForeground(kLinkColour);
    format.setFontUnderline(false);
    return true;
  });
}

QList<QTextTable*> Tables(QTextFrame* frame) {
  QList<QTextTable*> tables;
  for (QTextFrame* child : frame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) tables << table;
    tables << Tables(child);
  }
  return tables;
}

// Markdown's escaped bar ("\|") stands for a bar in a table cell; Qt's
// reader keeps the backslash inside code.
void UnescapeBars(QTextDocument& doc) {
  for (QTextCursor found = doc.find(QStringLiteral("\\|")); !found.isNull();
       found = doc.find(QStringLiteral("\\|"), found))
    found.insertText(QStringLiteral("|"));
}

void StyleTables(QTextDocument& doc) {
  for (QTextTable* table : Tables(doc.rootFrame())) {
    QTextTableFormat format = table->format();
    format.setHeaderRowCount(1);
    format.setBorder(0.6);
    format.setBorderBrush(kRuleColour);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(3);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setTopMargin(4);
    format.setBottomMargin(8);
    table->setFormat(format);
    for (int column = 0; column < table->columns(); ++column) {
      QTextTableCell cell = table->cellAt(0, column);
      QTextCharFormat shade = cell.format();
      shade.setBackground(kHeaderShade);
      shade.setFontWeight(QFont::Bold);
      cell.setFormat(shade);
    }
  }
}

}  // namespace

void StyleDocument(QTextDocument& doc) {
  QFont font(QString::fromLatin1(kTextFamily));
  font.setPointSizeF(kTextPoints);
  doc.setDefaultFont(font);
  doc.setDocumentMargin(0);
  UnescapeBars(doc);
  StyleCode(doc);
  StyleLinks(doc);
  StyleTables(doc);
}

void KeepLettersApart(QTextDocument& doc) {
  QTextCursor all(&doc);
  all.select(QTextCursor::Document);
  QTextCharFormat spaced;
  spaced.setFontLetterSpacingType(QFont::AbsoluteSpacing);
  spaced.setFontLetterSpacing(kLigatureBreakingSpacing);
  all.mergeCharFormat(spaced);
}

QStringList LoadPictures(QTextDocument& doc, const QList<QDir>& folders, QSizeF area) {
  QStringList missing;
  // A picture may take the text width, and most of a page's height, so that
  // its caption or heading still finds room beside it.
  const QSizeF room(area.width(), area.height() * 0.8);
  ForEachFragment(doc, [&](const QTextBlock&, const QTextFragment& f, QTextCharFormat& format) {
    if (!f.charFormat().isImageFormat()) return false;
    const QString name = f.charFormat().toImageFormat().name();
    QImage image;
    for (const QDir& folder : folders) {
      const QString inFolder = folder.filePath(QFileInfo(name).fileName());
      const QString beside = folder.filePath(name);
      if (image.load(inFolder) || image.load(beside)) break;
    }
    if (image.isNull()) {
      missing << name;
      return false;
    }
    // Qt looks a resource up by its name resolved against the document's
    // base; the picture must not be read from beside the manual instead.
    doc.addResource(QTextDocument::ImageResource, doc.baseUrl().resolved(QUrl(name)), image);
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QSizeF size = image.size();
    if (size.width() > room.width()) size *= room.width() / size.width();
    if (size.height() > room.height()) size *= room.height() / size.height();
    QTextImageFormat fitted = f.charFormat().toImageFormat();
    fitted.setWidth(size.width());
    fitted.setHeight(size.height());
    format = fitted;
    return true;
  });
  return missing;
}

}  // namespace manual
