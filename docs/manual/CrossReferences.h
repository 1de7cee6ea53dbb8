#pragma once
// The manual's references to its own chapters and sections ("chapter 8",
// "(7.1)", "in 2.5") made into links, in the Markdown before it is read, so
// that a reader of the PDF can follow them. Only a number that names one of
// the manual's headings becomes a link; code and headings are left alone.

#include <QSet>
#include <QString>

namespace manual {

// The numbers of the headings of `markdown` ("1", "2.4", "A.1"), in order.
QSet<QString> HeadingNumbers(const QString& markdown);

// The link target of the heading numbered `number`.
QString SectionAnchor(const QString& number);

// `markdown` with its references to the headings in `numbers` as links.
QString LinkCrossReferences(const QString& markdown, const QSet<QString>& numbers);

}  // namespace manual
