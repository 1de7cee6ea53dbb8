// Turns the user manual from Markdown into the PDF that the Help menu opens,
// with Qt's own text document and PDF writer, so that the build needs no
// further tool. Fails when a picture the manual names is missing, so that a
// renamed screenshot cannot leave an empty frame in the manual.
//
//   pellator-make-manual manual.md "Pellator User Manual.pdf"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <cstdio>

namespace {

// Less than the text width of an A4 page with our margins at 96 pixels an inch.
constexpr double kMaxPictureWidth = 600;

// Each chapter starts on a new page, so that no heading is left alone at the
// foot of a page before its chapter.
void BreakBeforeChapters(QTextDocument& doc) {
  bool first = true;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() != 1) continue;
    if (!first) {
      QTextBlockFormat format = block.blockFormat();
      format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      QTextCursor(block).setBlockFormat(format);
    }
    first = false;
  }
}

// Loads every picture the document shows from the file it names beside the
// manual, and returns those that are missing. Loaded here, the pictures travel
// with the copy of the document that printing lays out.
QStringList LoadPictures(QTextDocument& doc, const QDir& base) {
  QStringList missing;
  struct Resize {
    int position;
    int length;
    QTextImageFormat format;
  };
  QList<Resize> resized;  // applied after the walk, which a change would upset
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      const QString name = fragment.charFormat().toImageFormat().name();
      const QUrl url(name);
      const QString path = url.isLocalFile() ? url.toLocalFile() : base.filePath(name);
      const QImage image(path);
      if (image.isNull()) {
        missing << name;
        continue;
      }
      doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
      // The page is laid out in screen pixels; a screenshot wider than the
      // text would be cut off at the margin.
      if (image.width() > kMaxPictureWidth) {
        QTextImageFormat format = fragment.charFormat().toImageFormat();
        format.setWidth(kMaxPictureWidth);
        format.setHeight(image.height() * kMaxPictureWidth / image.width());
        resized.append({fragment.position(), fragment.length(), format});
      }
    }
  }
  for (const Resize& r : resized) {
    QTextCursor cursor(&doc);
    cursor.setPosition(r.position);
    cursor.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(r.format);
  }
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  // A build step needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MANUAL.md OUTPUT.pdf\n", argv[0]);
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

  QTextDocument doc;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(10);
  doc.setDefaultFont(font);
  doc.setDefaultStyleSheet(QStringLiteral("code { font-family: 'DejaVu Sans Mono'; }"));
  doc.setBaseUrl(QUrl::fromLocalFile(base.absolutePath() + QLatin1Char('/')));
  doc.setMarkdown(QString::fromUtf8(file.readAll()), QTextDocument::MarkdownDialectGitHub);
  doc.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Pellator User Manual"));

  BreakBeforeChapters(doc);
  const QStringList missing = LoadPictures(doc, base);
  if (!missing.isEmpty()) {
    for (const QString& m : missing)
      std::fprintf(stderr, "%s: no picture %s\n", argv[1], qPrintable(m));
    return 1;
  }

  QPdfWriter writer(output);
  writer.setTitle(QStringLiteral("Pellator User Manual"));
  writer.setCreator(QStringLiteral("Pellator"));
  writer.setResolution(150);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(18, 16, 18, 16), QPageLayout::Millimeter));
  doc.print(&writer);
  if (!QFileInfo(output).isFile() || QFileInfo(output).size() == 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
