/*
 * Finds the trailer, page tree and catalog of a finished PDF by searching its bytes, with no full
 * parser, then appends new objects behind them. AddOutlineAndLinks collects these parts first and
 * gives up with an error if one is lacking or a bookmark's page is out of range. It then puts
 * rewritten link annotations, outline items and the catalog into one Update, which notes each
 * object's byte offset as it arrives. Finish must come last, since it turns those offsets into the
 * cross-reference section and trailer. A rewritten object keeps its number, so references to it
 * elsewhere lead to the new version.
 */
#include "PdfOutline.h"

#include <QRegularExpression>
#include <algorithm>

namespace manual {
namespace {

struct ObjectRef {
  int number = 0;
  int generation = 0;
};

// A PDF text string that holds any text: UTF-16BE with its byte-order mark,
// in hexadecimal.
QByteArray TextString(const QString& text) {
  QByteArray hex = "<FEFF";
  // Four digits for each UTF-16 unit: "A" gives 0041, and a character beyond the 16-bit range
  // gives its two surrogates, eight digits.
  for (QChar ch : text)
    hex += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex + ">";
}

QByteArray Ref(int number) {
  return QByteArray::number(number) + " 0 R";
}

// Fixed notation, since PDF numbers allow no exponent: 700.5 gives "700.50".
QByteArray Number(double value) {
  return QByteArray::number(value, 'f', 2);
}

// The last trailer's entry `key`: "/Root 2 0 R" gives 2.
int TrailerRef(const QByteArray& pdf, const char* key) {
  const qsizetype trailer = pdf.lastIndexOf("trailer");
  if (trailer < 0) return -1;
  const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(key)));
  const auto m = re.match(QString::fromLatin1(pdf.mid(trailer)));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int TrailerSize(const QByteArray& pdf) {
  const qsizetype trailer = pdf.lastIndexOf("trailer");
  static const QRegularExpression re(QStringLiteral(R"(/Size\s+(\d+))"));
  const auto m = re.match(QString::fromLatin1(pdf.mid(trailer)));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The 9 skips the word itself; of what follows, only the first line is read:
// "startxref\n5321\n%%EOF" gives 5321. Returns -1 where no number stands there.
qsizetype StartXref(const QByteArray& pdf) {
  const qsizetype at = pdf.lastIndexOf("startxref");
  if (at < 0) return -1;
  bool ok = false;
  const qsizetype offset =
      pdf.mid(at + 9, 24).trimmed().split('\n').first().trimmed().toLongLong(&ok);
  return ok ? offset : -1;
}

// The dictionary of object `number`, without its "<<" and ">>".
QByteArray ObjectDictionary(const QByteArray& pdf, int number) {
  // The leading newline keeps a search for object 2 from stopping at "12 0 obj". The last match is
  // taken, as a later update's version replaces earlier ones.
  const QByteArray head = "\n" + QByteArray::number(number) + " 0 obj";
  qsizetype at = pdf.lastIndexOf(head);
  if (at < 0) return {};
  const qsizetype open = pdf.indexOf("<<", at);
  const qsizetype end = pdf.indexOf("endobj", at);
  // Searched backwards from "endobj", so that the ">>" of a nested dictionary does not end the
  // outer one early.
  const qsizetype close = pdf.lastIndexOf(">>", end);
  if (open < 0 || end < 0 || close < open) return {};
  return pdf.mid(open + 2, close - open - 2);
}

// The page objects in their order, from the page tree's /Kids.
QList<int> PageObjects(const QByteArray& pdf) {
  // Expects /Kids straight after /Type /Pages and takes each reference in it for a page, so the
  // position in the list is the page index that PdfPlace uses.
  static const QRegularExpression pages(QStringLiteral(R"(/Type\s*/Pages\s*/Kids\s*\[([^\]]*)\])"));
  static const QRegularExpression ref(QStringLiteral(R"((\d+)\s+0\s+R)"));
  QList<int> out;
  const auto m = pages.match(QString::fromLatin1(pdf));
  if (!m.hasMatch()) return out;
  for (auto it = ref.globalMatch(m.captured(1)); it.hasNext();)
    out << it.next().captured(1).toInt();
  return out;
}

// Collects objects to stand after the first `base` bytes of the file. Put takes either a number
// from Reserve or that of an existing object, which it then replaces.
class Update {
 public:
  Update(qsizetype base, int firstFree) : base_(base), next_(firstFree) {}
  int Reserve() { return next_++; }
  void Put(int number, const QByteArray& body) {
    // The offset is noted before the text grows: with a base of 1000 and 40 bytes already
    // collected, the object starts at 1040.
    offsets_.insert(number, base_ + text_.size());
    text_ += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  // The appended part: the objects, their cross-reference section and the
  // trailer that points back at the file's own.
  QByteArray Finish(const QByteArray& trailerEntries, qsizetype previousXref) {
    const qsizetype xref = base_ + text_.size();
    QByteArray out = text_ + "xref\n";
    QList<int> numbers = offsets_.keys();
    std::sort(numbers.begin(), numbers.end());
    // Each run of consecutive numbers gets its own subsection, headed by its first number and its
    // length: 3, 4, 9 gives "3 2" and then "9 1".
    for (qsizetype i = 0; i < numbers.size();) {
      qsizetype j = i;
      while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
      out += QByteArray::number(numbers[i]) + " " + QByteArray::number(j - i + 1) + "\n";
      // An entry must be exactly 20 bytes, the space before the newline included, because readers
      // find entries by multiplying.
      for (qsizetype k = i; k <= j; ++k)
        out += QByteArray::number(offsets_[numbers[k]]).rightJustified(10, '0') + " 00000 n \n";
      i = j + 1;
    }
    out += "trailer\n<<\n/Size " + QByteArray::number(next_) + "\n" + trailerEntries + "/Prev " +
           QByteArray::number(previousXref) + "\n>>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
  }

 private:
  qsizetype base_;
  int next_;
  QByteArray text_;
  QHash<int, qsizetype> offsets_;
};

// `place.page` must be a valid index into `pages`; callers check it first. The null leaves the
// reader's zoom unchanged.
QByteArray Destination(const QList<int>& pages, const PdfPlace& place) {
  return "[" + Ref(pages[place.page]) + " /XYZ 0 " + Number(place.y) + " null]";
}

}  // namespace

OutlineResult AddOutlineAndLinks(const QByteArray& pdf, const QList<OutlineEntry>& outline,
                                 const QHash<QString, PdfPlace>& places) {
  OutlineResult result;
  const int root = TrailerRef(pdf, "Root");
  const int info = TrailerRef(pdf, "Info");
  const int size = TrailerSize(pdf);
  const qsizetype previousXref = StartXref(pdf);
  const QList<int> pages = PageObjects(pdf);
  const QByteArray catalog = ObjectDictionary(pdf, root);
  if (root < 0 || size < 0 || previousXref < 0 || pages.isEmpty() || catalog.isEmpty()) {
    result.error = QStringLiteral("not a PDF as Qt writes it (no trailer, catalog or page tree)");
    return result;
  }
  for (const OutlineEntry& e : outline)
    if (e.place.page < 0 || e.place.page >= pages.size()) {
      result.error = QStringLiteral("bookmark %1 points at page %2 of %3")
                         .arg(e.title)
                         .arg(e.place.page + 1)
                         .arg(pages.size());
      return result;
    }

  QByteArray base = pdf;
  // Done before Update takes the size, as every new offset counts from the end of `base`.
  if (!base.endsWith('\n')) base += '\n';
  Update update(base.size(), size);

  // The links Qt wrote for anchors: those to a place in this document become jumps.
  static const QRegularExpression link(QStringLiteral(
      R"((?:^|\n)(\d+) 0 obj\s*<<\s*/Type /Annot\s*/Subtype /Link\s*/Rect \[([^\]]*)\]\s*/Border \[0 0 0\]\s*/A <<\s*/Type /Action\s*/S /URI\s*/URI \(#([^)]*)\)\s*>>\s*>>\s*endobj)"));
  const QString text = QString::fromLatin1(pdf);
  // Only addresses that begin with "#" match, so links out of the document stay as they are. A
  // target with no usable place is listed once for each link to it, and its old object stays.
  for (auto it = link.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const auto place = places.find(m.captured(3));
    if (place == places.end() || place->page < 0 || place->page >= pages.size()) {
      result.unknown << QLatin1Char('#') + m.captured(3);
      continue;
    }
    update.Put(m.captured(1).toInt(), "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" +
                                          m.captured(2).toLatin1() + "]\n/Border [0 0 0]\n/Dest " +
                                          Destination(pages, *place) + "\n>>");
    ++result.links;
  }

  // The outline: each entry's parent is the nearest entry before it of a
  // lower level.
  const int outlines = update.Reserve();
  QList<int> numbers;
  // All numbers are reserved before any item is written, because an item refers to siblings and
  // children that come after it.
  for (qsizetype i = 0; i < outline.size(); ++i) numbers << update.Reserve();
  auto parentOf = [&](qsizetype i) -> qsizetype {
    // Levels 1, 2, 3, 2 give parents -1, 0, 1, 0; the -1 stands for the outline's root, which
    // itemRef turns into `outlines`.
    for (qsizetype j = i - 1; j >= 0; --j)
      if (outline[j].level < outline[i].level) return j;
    return -1;
  };
  QList<qsizetype> parents;
  for (qsizetype i = 0; i < outline.size(); ++i) parents << parentOf(i);
  auto childrenOf = [&](qsizetype p) {
    QList<qsizetype> c;
    for (qsizetype i = 0; i < outline.size(); ++i)
      if (parents[i] == p) c << i;
    return c;
  };
  auto itemRef = [&](qsizetype i) { return i < 0 ? Ref(outlines) : Ref(numbers[i]); };
  for (qsizetype i = 0; i < outline.size(); ++i) {
    const QList<qsizetype> siblings = childrenOf(parents[i]);
    const qsizetype at = siblings.indexOf(i);
    const QList<qsizetype> children = childrenOf(i);
    QByteArray body =
        "<<\n/Title " + TextString(outline[i].title) + "\n/Parent " + itemRef(parents[i]) + "\n";
    if (at > 0) body += "/Prev " + itemRef(siblings[at - 1]) + "\n";
    if (at + 1 < siblings.size()) body += "/Next " + itemRef(siblings[at + 1]) + "\n";
    // A positive /Count marks an open item and a negative one a closed item. The direct children
    // are enough for a chapter, since its sections are themselves closed.
    if (!children.isEmpty())
      // Chapters open on their sections; deeper levels stay closed.
      body += "/First " + itemRef(children.first()) + "\n/Last " + itemRef(children.last()) +
              "\n/Count " +
              QByteArray::number(outline[i].level == 1 ? children.size() : -children.size()) + "\n";
    body += "/Dest " + Destination(pages, outline[i].place) + "\n>>";
    update.Put(numbers[i], body);
  }
  const QList<qsizetype> top = childrenOf(-1);
  QByteArray outlinesBody = "<<\n/Type /Outlines\n";
  if (!top.isEmpty()) {
    // The root counts the entries visible at first, those at the top and those right under a
    // chapter: levels 1, 2, 3, 2, 1 give 4, the level 3 entry being hidden.
    int shown = 0;
    for (qsizetype i = 0; i < outline.size(); ++i)
      if (parents[i] < 0 || outline[parents[i]].level == 1) ++shown;
    outlinesBody += "/First " + itemRef(top.first()) + "\n/Last " + itemRef(top.last()) +
                    "\n/Count " + QByteArray::number(shown) + "\n";
  }
  update.Put(outlines, outlinesBody + ">>");

  // The catalog again, now naming the outline and opening the file with it shown.
  QByteArray entries = catalog;
  static const QRegularExpression old(
      QStringLiteral(R"(/(Outlines\s+\d+\s+0\s+R|PageMode\s*/\w+))"));
  // Old entries go first, since a dictionary may not hold the same key twice.
  entries = QString::fromLatin1(entries).remove(old).toLatin1();
  update.Put(root, "<<" + entries + "/Outlines " + Ref(outlines) + "\n/PageMode /UseOutlines\n>>");

  QByteArray trailer = "/Root " + Ref(root) + "\n";
  if (info >= 0) trailer += "/Info " + Ref(info) + "\n";
  result.pdf = base + update.Finish(trailer, previousXref);
  return result;
}

}  // namespace manual
