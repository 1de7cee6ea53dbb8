// Turns the user manual from Markdown into the PDF that the Help menu opens,
// with Qt's own text document and PDF writer, so that the build needs no
// further tool: a contents page, bookmarks and links, the appendix written
// from the program's tables, and the pictures the build has just taken of the
// window. Fails when a picture the manual names is missing or a link points
// nowhere, so that neither can reach a reader.
//
//   pellator-make-manual manual.md "Pellator User Manual.pdf" [PICTURES...]
//
// A picture "images/NAME" is taken from the first PICTURES folder that holds
// NAME, else from beside the manual.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

#include "CrossReferences.h"
#include "ManualAppendix.h"
#include "ManualPages.h"
#include "ManualStyle.h"
#include "PdfOutline.h"

namespace {

constexpr double kMarginMm = 18;
const char* const kTitle = "Pellator User Manual";

QByteArray PrintedPdf(const manual::ManualPages& pages) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setTitle(QString::fromLatin1(kTitle));
    writer.setCreator(QStringLiteral("Pellator"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (!pages.Paint(writer, QString::fromLatin1(kTitle))) return {};
  }
  return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
  // A build step needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MANUAL.md OUTPUT.pdf [PICTURES...]\n", argv[0]);
    return 2;
  }
  const QString input = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  QFile file(input);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QDir base = QFileInfo(input).absoluteDir();
  QList<QDir> pictureFolders;
  for (int i = 3; i < argc; ++i) pictureFolders << QDir(QString::fromLocal8Bit(argv[i]));
  pictureFolders << base;

  QString markdown = QString::fromUtf8(file.readAll());
  markdown += QStringLiteral("\n\n") + QString::fromStdString(manual::AppendixMarkdown("A"));
  markdown = manual::LinkCrossReferences(markdown, manual::HeadingNumbers(markdown));

  QTextDocument doc;
  doc.setBaseUrl(QUrl::fromLocalFile(base.absolutePath() + QLatin1Char('/')));
  doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  doc.setMetaInformation(QTextDocument::DocumentTitle, QString::fromLatin1(kTitle));
  manual::StyleDocument(doc);

  manual::ManualPages pages(doc, kMarginMm);
  const QStringList missing = manual::LoadPictures(doc, pictureFolders, pages.textArea());
  if (!missing.isEmpty()) {
    for (const QString& m : missing)
      std::fprintf(stderr, "%s: no picture %s\n", argv[1], qPrintable(m));
    return 1;
  }
  pages.Lay();

  const QByteArray printed = PrintedPdf(pages);
  if (printed.isEmpty()) {
    std::fprintf(stderr, "cannot print %s\n", argv[2]);
    return 1;
  }
  const manual::OutlineResult linked =
      manual::AddOutlineAndLinks(printed, pages.Outline(), pages.Places());
  if (linked.pdf.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(linked.error));
    return 1;
  }
  if (!linked.unknown.isEmpty()) {
    std::fprintf(stderr, "%s: links to no heading: %s\n", argv[1],
                 qPrintable(linked.unknown.join(u' ')));
    return 1;
  }
  QSaveFile out(output);
  if (!out.open(QIODevice::WriteOnly) || out.write(linked.pdf) != linked.pdf.size() ||
      !out.commit()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %d pages, %d bookmarks, %d links\n", argv[2], pages.pageCount(),
              static_cast<int>(pages.Outline().size()), linked.links);
  return 0;
}
