#pragma once
// The look of the manual, applied to the text document that Qt's Markdown
// reader made: the fonts (code in the monospace face), tables with a ruled
// header row that is repeated on every page a table runs onto, pictures fitted
// to the text area, links in colour, and no ligatures, so that the PDF's text
// layer holds the letters a reader searches for ("file", not "ﬁle").

#include <QDir>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QTextDocument>

namespace manual {

constexpr const char* kTextFamily = "DejaVu Sans";
constexpr const char* kCodeFamily = "DejaVu Sans Mono";
constexpr double kTextPoints = 10;
constexpr double kCodePoints = 9;

// Fonts, code, tables, links and the letters of every fragment.
void StyleDocument(QTextDocument& doc);

// Loads every picture the document names, from the first of `folders` that
// holds it, and fits it into `area` (the text area of a page, in the
// document's units). Returns the names of those that are found nowhere.
QStringList LoadPictures(QTextDocument& doc, const QList<QDir>& folders, QSizeF area);

// Turns ligatures off in every fragment, the ones added after StyleDocument
// included.
void KeepLettersApart(QTextDocument& doc);

}  // namespace manual
