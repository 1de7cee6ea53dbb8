#include "CrossReferences.h"

#include <QRegularExpression>
#include <QStringList>

namespace manual {
namespace {

// "# 2 The window", "## 2.4 Auto Test", "# A Appendix", "## A.1 ...".
const QRegularExpression& HeadingLine() {
  static const QRegularExpression re(
      QStringLiteral(R"(^#{1,6}\s+([0-9]+|[A-Z])((?:\.[0-9]+)*)\s)"));
  return re;
}

bool IsFence(const QString& line) {
  return line.trimmed().startsWith(QStringLiteral("```"));
}

// An indented code block: four blanks or a tab, after a blank line or
// another code line. Lines of a list item go on with three blanks.
bool IsIndentedCode(const QString& line) {
  return line.startsWith(QStringLiteral("    ")) || line.startsWith(u'\t');
}

// Links the references of a piece of text outside code spans.
QString LinkPlainText(const QString& text, const QSet<QString>& numbers) {
  static const QRegularExpression re(QStringLiteral(
      R"(\b([Cc]hapters? )([0-9]+)\b|\(([0-9]+\.[0-9]+)\)|\b(in|see) ([0-9]+\.[0-9]+)\b(?!\.[0-9]))"));
  QString out;
  qsizetype at = 0;
  for (auto it = re.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(at, m.capturedStart() - at);
    at = m.capturedEnd();
    QString link;
    if (m.capturedLength(2) > 0 && numbers.contains(m.captured(2))) {
      link = QStringLiteral("[%1%2](#%3)")
                 .arg(m.captured(1), m.captured(2), SectionAnchor(m.captured(2)));
    } else if (m.capturedLength(3) > 0 && numbers.contains(m.captured(3))) {
      link = QStringLiteral("([%1](#%2))").arg(m.captured(3), SectionAnchor(m.captured(3)));
    } else if (m.capturedLength(5) > 0 && numbers.contains(m.captured(5))) {
      link = QStringLiteral("%1 [%2](#%3)")
                 .arg(m.captured(4), m.captured(5), SectionAnchor(m.captured(5)));
    }
    out += link.isEmpty() ? m.captured(0) : link;
  }
  out += text.mid(at);
  return out;
}

// A line of running text: code spans (between backticks) stay as they are.
QString LinkLine(const QString& line, const QSet<QString>& numbers) {
  const QStringList parts = line.split(u'`');
  QStringList out;
  for (qsizetype i = 0; i < parts.size(); ++i)
    out << (i % 2 == 0 ? LinkPlainText(parts[i], numbers) : parts[i]);
  return out.join(u'`');
}

}  // namespace

QSet<QString> HeadingNumbers(const QString& markdown) {
  QSet<QString> numbers;
  bool inFence = false;
  for (const QString& line : markdown.split(u'\n')) {
    if (IsFence(line)) inFence = !inFence;
    if (inFence) continue;
    const QRegularExpressionMatch m = HeadingLine().match(line);
    if (m.hasMatch()) numbers.insert(m.captured(1) + m.captured(2));
  }
  return numbers;
}

QString SectionAnchor(const QString& number) {
  return QStringLiteral("sec-") + number;
}

QString LinkCrossReferences(const QString& markdown, const QSet<QString>& numbers) {
  QStringList lines = markdown.split(u'\n');
  bool inFence = false;
  bool afterBlank = true;
  bool inIndentedCode = false;
  for (QString& line : lines) {
    const bool blank = line.trimmed().isEmpty();
    if (IsFence(line)) {
      inFence = !inFence;
      continue;
    }
    if (inFence) continue;
    inIndentedCode = IsIndentedCode(line) && (afterBlank || inIndentedCode);
    afterBlank = blank;
    if (blank || inIndentedCode || line.startsWith(u'#')) continue;
    line = LinkLine(line, numbers);
  }
  return lines.join(u'\n');
}

}  // namespace manual
