#include "ManualPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "CrossReferences.h"
#include "ManualStyle.h"

namespace manual {
namespace {

// The document is laid out in the units of a 96 dpi screen, as Qt's text
// document measures pictures and fonts.
constexpr double kUnitsPerMm = 96 / 25.4;
constexpr double kPointsPerUnit = 72.0 / 96;
constexpr double kA4WidthMm = 210;
constexpr double kA4HeightMm = 297;
// A heading whose text would start in the lowest part of a page goes on to
// the next page.
constexpr double kLowestHeadingShare = 0.85;

const QRegularExpression& NumberedHeading() {
  static const QRegularExpression re(QStringLiteral(R"(^(([0-9]+|[A-Z])(?:\.[0-9]+)*)\s+\S)"));
  return re;
}

QString ContentsTitle() {
  return QStringLiteral("Contents");
}

// The contents list the chapters and their sections.
bool InContents(const Heading& h) {
  return h.level <= 2;
}

}  // namespace

QList<Heading> Headings(const QTextDocument& doc) {
  QList<Heading> out;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level < 1 || level > 3) continue;
    Heading h;
    h.level = level;
    h.text = block.text().trimmed();
    h.position = block.position();
    h.anchor = QStringLiteral("h%1").arg(out.size());
    const auto m = NumberedHeading().match(h.text);
    if (m.hasMatch()) h.number = m.captured(1);
    out << h;
  }
  return out;
}

ManualPages::ManualPages(QTextDocument& doc, double marginMm)
    : doc_(doc),
      margin_(marginMm * kUnitsPerMm),
      page_(kA4WidthMm * kUnitsPerMm, kA4HeightMm * kUnitsPerMm),
      text_(page_.width() - 2 * margin_, page_.height() - 2 * margin_) {}

// Where the first line of the block at `position` stands, in the
// document's units from its top: a block pushed onto the next page keeps its
// place before the break, its lines do not.
double ManualPages::TopOf(int position) const {
  // Qt lays a changed document out again only as far as it is asked to;
  // the whole of it is wanted here.
  doc_.documentLayout()->documentSize();
  const QTextBlock block = doc_.findBlock(position);
  const QTextLayout* layout = block.layout();
  const QRectF r = doc_.documentLayout()->blockBoundingRect(block);
  if (!layout || layout->lineCount() == 0) return r.top();
  return layout->position().y() + layout->lineAt(0).y();
}

// A block at the very top of a page lies a rounding error above it.
int ManualPages::PageOf(int position) const {
  return static_cast<int>((TopOf(position) + 0.5) / text_.height());
}

PdfPlace ManualPages::PlaceOf(int position) const {
  const int page = PageOf(position);
  const double inPage = TopOf(position) - page * text_.height();
  PdfPlace place;
  place.page = page;
  place.y = (page_.height() - margin_ - std::max(0.0, inPage)) * kPointsPerUnit;
  return place;
}

void ManualPages::BreakBeforeChapters() {
  for (QTextBlock block = doc_.begin().next(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() != 1) continue;
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
  }
}

// One heading moved per call: a move changes where all later ones fall.
bool ManualPages::KeepHeadingsWithText() {
  for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level < 2 || block.blockFormat().pageBreakPolicy() != QTextFormat::PageBreak_Auto) continue;
    const QTextBlock next = block.next();
    const QRectF r = doc_.documentLayout()->blockBoundingRect(block);
    const int page = PageOf(block.position());
    const double inPage = TopOf(block.position()) + r.height() - page * text_.height();
    const bool low = inPage > kLowestHeadingShare * text_.height();
    const bool alone = next.isValid() && PageOf(next.position()) > page;
    if (!low && !alone) continue;
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
    return true;
  }
  return false;
}

// A page of its own before the first chapter: each chapter and section with
// its page, each line a link to it. The page numbers are filled in once the
// pages are known.
void ManualPages::InsertContents() {
  headings_ = Headings(doc_);
  // The contents go before the first numbered chapter, into its heading's
  // block, whose text then moves on into a block of its own with the
  // heading's formats.
  const auto first = std::find_if(headings_.begin(), headings_.end(), [](const Heading& h) {
    return h.level == 1 && !h.number.isEmpty();
  });
  if (first == headings_.end()) return;
  const int firstEntry = static_cast<int>(first - headings_.begin());
  const QTextBlock chapter = doc_.findBlock(first->position);
  const QTextBlockFormat chapterFormat = chapter.blockFormat();
  const QTextCharFormat chapterText = chapter.charFormat();
  QTextCursor cursor(chapter);
  contentsPosition_ = cursor.position();

  QTextBlockFormat title;
  title.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  title.setBottomMargin(12);
  QTextCharFormat titleText;
  titleText.setFontPointSize(kTextPoints * 1.6);
  titleText.setFontWeight(QFont::Bold);
  cursor.setBlockFormat(title);
  cursor.setBlockCharFormat(titleText);
  cursor.insertText(ContentsTitle(), titleText);

  for (const Heading& h : headings_.mid(firstEntry)) {
    if (!InContents(h)) continue;
    QTextBlockFormat line;
    line.setLeftMargin((h.level - 1) * 18);
    line.setTopMargin(h.level == 1 ? 6 : 0);
    // Measured from the line's own left edge, and short of the right edge,
    // where a tab would wrap the line.
    line.setTabPositions(
        {QTextOption::Tab(text_.width() - line.leftMargin() - 2, QTextOption::RightTab)});
    QTextCharFormat entry;
    entry.setAnchor(true);
    entry.setAnchorHref(QLatin1Char('#') + h.anchor);
    entry.setForeground(QColor(0, 0, 0));
    entry.setFontWeight(h.level == 1 ? QFont::Bold : QFont::Normal);
    entry.setFontPointSize(kTextPoints);
    cursor.insertBlock(line, entry);
    cursor.insertText(h.text + QStringLiteral("\t000"), entry);
  }
  cursor.insertBlock(chapterFormat, chapterText);
  headings_ = Headings(doc_);
  firstEntry_ = firstEntry;
}

void ManualPages::FillInPageNumbers() {
  if (contentsPosition_ < 0) return;
  // All pages first: each number written moves the text after it.
  QList<int> numbers;
  for (const Heading& h : headings_.mid(firstEntry_))
    if (InContents(h)) numbers << PageOf(h.position) + 1;
  QTextBlock line = doc_.findBlock(contentsPosition_).next();  // after the title
  for (int number : numbers) {
    if (!line.isValid()) return;
    const QString text = line.text();
    const int tab = static_cast<int>(text.lastIndexOf(u'\t'));
    QTextCursor cursor(line);
    cursor.setPosition(line.position() + tab + 1);
    cursor.setPosition(line.position() + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    cursor.insertText(QString::number(number));
    line = line.next();
  }
}

int ManualPages::Lay() {
  doc_.setPageSize(text_);
  BreakBeforeChapters();
  InsertContents();
  KeepLettersApart(doc_);
  doc_.documentLayout();  // laid out from here on
  for (int moved = 0; moved < 500 && KeepHeadingsWithText(); ++moved) {
  }
  // The page numbers may change the width of a contents line, never its
  // height, so the pages stay where they were.
  FillInPageNumbers();
  headings_ = Headings(doc_);
  pageCount_ = doc_.pageCount();
  return pageCount_;
}

bool ManualPages::Paint(QPagedPaintDevice& device, const QString& footer) const {
  QPainter painter(&device);
  if (!painter.isActive()) return false;
  const double scale = device.width() / page_.width();
  // In the document's units, which the painter scales to the page.
  QFont footerFont(QString::fromLatin1(kTextFamily));
  footerFont.setPixelSize(static_cast<int>(kTextPoints * 0.8 / kPointsPerUnit));
  footerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
  for (int page = 0; page < pageCount_; ++page) {
    if (page > 0 && !device.newPage()) return false;
    painter.save();
    painter.scale(scale, scale);
    painter.save();
    painter.translate(margin_, margin_ - page * text_.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, page * text_.height(), text_.width(), text_.height());
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(context.clip);
    doc_.documentLayout()->draw(&painter, context);
    painter.restore();
    // The footer: the manual's name and the page's number.
    painter.setFont(footerFont);
    painter.setPen(QColor(90, 90, 90));
    const QRectF foot(margin_, page_.height() - margin_ * 0.75, text_.width(), margin_ * 0.4);
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, footer);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QString::number(page + 1));
    painter.restore();
  }
  return painter.end();
}

QList<OutlineEntry> ManualPages::Outline() const {
  QList<OutlineEntry> out;
  for (qsizetype i = 0; i < headings_.size(); ++i) {
    if (i == firstEntry_ && contentsPosition_ >= 0)
      out.append({ContentsTitle(), 1, PlaceOf(contentsPosition_)});
    const Heading& h = headings_[i];
    out.append({h.text, h.level, PlaceOf(h.position)});
  }
  return out;
}

QHash<QString, PdfPlace> ManualPages::Places() const {
  QHash<QString, PdfPlace> places;
  for (const Heading& h : headings_) {
    places.insert(h.anchor, PlaceOf(h.position));
    if (!h.number.isEmpty()) places.insert(SectionAnchor(h.number), PlaceOf(h.position));
  }
  return places;
}

}  // namespace manual
