// Where the tool's file dialogs open: each in the folder where its kind of
// file goes (the documents folder for records, PDFs and saved lines; the
// last firmware file's folder for firmware), made when it is missing, never
// the folder the program happened to be started from.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include "FormWindow.h"
#include "LineMonitorWindow.h"
#include "WindowFixture.h"
#include "gridform/FormTemplate.h"

namespace pel::test {
namespace {

TEST(FileDialogFolders, EachDialogOpensWhereItsKindOfFileGoes) {
  QTemporaryDir dir;
  Window w(dir.path());
  // An installed copy's documents folder, not made yet.
  const QString docs = QDir(dir.path()).filePath(QStringLiteral("Documents/Pellator"));
  ASSERT_FALSE(QDir(docs).exists());
  w.ui().SetDocumentsDir(docs.toStdString());
  std::vector<std::string>& offered = w.ui().offeredFolders;

  // The record form's Save As, Load, its PDF and its print dialog.
  w.command(cmd::kFormVde);
  auto* form = qobject_cast<FormWindow*>(w.ui().LastDialog());
  ASSERT_NE(form, nullptr);
  const struct {
    const char* what;
    std::function<void()> ask;
  } asks[] = {
      {"record Save As", [&] { form->Form().OnButton(formid::kSaveAs); }},
      {"record Load", [&] { form->Form().OnButton(formid::kLoad); }},
      {"record PDF", [&] { form->SavePdfAction()->trigger(); }},
      {"record Print", [&] { form->Form().OnButton(formid::kPrint); }},
  };
  for (const auto& a : asks) {
    SCOPED_TRACE(a.what);
    offered.clear();
    a.ask();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], docs.toStdString());
    EXPECT_TRUE(QDir(docs).exists()) << "made for the dialog";
  }
  form->close();
  QApplication::processEvents();

  // Firmware: the folder of the last file, or the documents without one.
  w.clickTabOf(page::kFwUpdate);
  const QString firmware = QDir(dir.path()).filePath(QStringLiteral("images"));
  ASSERT_TRUE(QDir().mkpath(firmware));
  for (const QString& last : {QString(), QDir(firmware).filePath(QStringLiteral("fw.mot"))}) {
    SCOPED_TRACE(last.toStdString());
    w.dlg().dlg.SetText(id::kValueText, last.toStdString());
    w.dlg().settings.FirmwarePath.clear();
    offered.clear();
    w.dlg().OnPageButton();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], last.isEmpty() ? docs.toStdString() : firmware.toStdString());
  }

  // The line monitor's Save: a dated name in the documents folder.
  LineMonitorWindow* monitor = w.window().Monitor();
  ASSERT_NE(monitor, nullptr);
  const QString otherDocs = QDir(dir.path()).filePath(QStringLiteral("Docs2"));
  monitor->SetDocumentsDir(otherDocs);
  QString suggested;
  monitor->SetSaveAsker([&](QWidget*, const QString&, const QString& suggestion, const QString&) {
    suggested = suggestion;
    return QString();  // cancelled
  });
  monitor->SaveButton()->click();
  EXPECT_EQ(QFileInfo(suggested).absolutePath(), otherDocs);
  EXPECT_TRUE(QFileInfo(suggested).fileName().startsWith(QStringLiteral("line-")));
  EXPECT_TRUE(suggested.endsWith(QStringLiteral(".txt")));
  EXPECT_TRUE(QDir(otherDocs).exists());
}

}  // namespace
}  // namespace pel::test
