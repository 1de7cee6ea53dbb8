#pragma once
// Helpers for the window tests: a fresh program directory, file reading, the
// widgets of the window by control id, and menu commands by number.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "DialogSurface.h"
#include "MainWindow.h"
#include "PellatorApp.h"
#include "PollTicker.h"
#include "shell/MainDlg.h"

namespace pel::test {

inline std::string ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

inline void WriteBytes(const QString& path, const std::string& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline const char* const kLanguageFiles[] = {"Pel_Language_English.ini", "Pel_Language_German.ini",
                                             "Pel_Language_Italian.ini",
                                             "Pel_Language_SimpleChinese.ini"};

// Copies the language files the build puts beside the program; returns the
// names of those that are missing.
inline QStringList CopyShippedLanguageFiles(const QString& dir) {
  QStringList missing;
  for (const char* name : kLanguageFiles) {
    const QString from = QDir(QStringLiteral(PELLATOR_BIN_DIR)).filePath(QString::fromLatin1(name));
    const QString to = QDir(dir).filePath(QString::fromLatin1(name));
    if (!QFile::exists(from) || !QFile::copy(from, to)) missing << QString::fromLatin1(name);
  }
  return missing;
}

class Window {
 public:
  // `pages` replaces the edition's page table (the service edition's, say).
  explicit Window(const QString& programDir, const PageTable* pages = nullptr)
      : app(std::make_unique<PellatorApp>(programDir.toStdString(), UiMode::Recording)) {
    if (pages) app->Dlg().pageEnabled = pages;
    app->Start();
    QApplication::processEvents();
  }

  MainDlg& dlg() { return app->Dlg(); }
  MainWindow& window() { return app->Window(); }
  QtUserInterface& ui() { return app->Ui(); }
  QWidget* widget(int id) { return window().Surface()->Widget(id); }
  template <class W>
  W* as(int id) {
    return qobject_cast<W*>(widget(id));
  }
  QTabBar* tabs() { return as<QTabBar>(1025); }
  QString text(int id) {
    if (auto* l = as<QLabel>(id)) return l->text();
    if (auto* b = as<QAbstractButton>(id)) return b->text();
    return {};
  }
  QString title() { return window().windowTitle(); }

  QAction* menuAction(int command) {
    for (QAction* top : window().menuBar()->actions())
      if (top->menu())
        for (QAction* a : top->menu()->actions())
          if (a->data().toInt() == command) return a;
    return nullptr;
  }
  void command(int command) {
    QAction* a = menuAction(command);
    ASSERT_NE(a, nullptr) << "no menu item for command " << command;
    a->trigger();
    QApplication::processEvents();
  }
  void clickTab(int index) {
    QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(index).center());
    QApplication::processEvents();
  }
  // Clicks the tab of `page`, as the user would.
  void clickTabOf(int page) {
    for (int tab = 0; tab < tabs()->count(); ++tab)
      if (dlg().PageOfTab[static_cast<size_t>(tab)] == page) clickTab(tab);
  }
  // Waits until the window's run has ended (its close is queued).
  bool waitEnded() {
    return QTest::qWaitFor([this] { return !window().isVisible(); }, 2000);
  }

  std::unique_ptr<PellatorApp> app;
};

}  // namespace pel::test
