// A port that will not open is named for what the path really is, with the
// remedy for that cause, in the language of the texts the adapter is given:
// a missing device, a regular file, a folder, a device that is no terminal, a
// port held by another user.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "PortFailureText.h"
#include "Pty.h"
#include "QtSerialPort.h"
#include "text/FillIn.h"
#include "text/LanguageFile.h"

namespace pel::test {
namespace {

struct Cause {
  const char* what;
  size_t reason;
  size_t remedy;
};

// German: what the technician reads must be the language's own words.
Texts German() {
  Texts t = BuiltInTexts();
  EXPECT_TRUE(LoadLanguage(t, PELLATOR_BIN_DIR, 1));
  return t;
}

TEST(PortFailureText, EachCauseIsNamedWithItsOwnRemedyInTheWindowsLanguage) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("notes.txt"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("COM1\n");
  }
  const QString folder = dir.filePath(QStringLiteral("ports"));
  ASSERT_TRUE(QDir().mkpath(folder));
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort holder;
  PortFailure held;
  ASSERT_EQ(holder.Open(pty.path(), held), PortOpenResult::Ok);

  const struct {
    QString path;
    Cause cause;
  } cases[] = {
      {dir.filePath(QStringLiteral("ttyGONE0")),
       {"missing", tooltext::kPortMissing, tooltext::kPortMissingRemedy}},
      {file, {"regular file", tooltext::kPortNotSerial, tooltext::kPortNotSerialRemedy}},
      {folder, {"directory", tooltext::kPortDirectory, tooltext::kPortDirectoryRemedy}},
      {QStringLiteral("/dev/null"),
       {"device that is no terminal", tooltext::kPortNotSerial, tooltext::kPortNotSerialRemedy}},
      {QString::fromStdString(pty.path()),
       {"held by another user", tooltext::kPortInUse, tooltext::kPortInUseRemedy}},
  };

  const Texts german = German();
  const Texts english = BuiltInTexts();
  std::set<std::string> remedies;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause.what);
    if (c.path == QStringLiteral("/dev/null") && !QFile::exists(c.path)) continue;
    for (const Texts* texts : {&german, &english}) {
      QtSerialPort port;
      port.UseTexts(texts);
      PortFailure failure;
      ASSERT_EQ(port.Open(c.path.toStdString(), failure), PortOpenResult::OpenFailed);
      EXPECT_FALSE(port.IsOpen());
      const std::string location = c.path.toStdString();
      const std::string reason = FillIn(texts->sToolText[c.cause.reason], {location});
      EXPECT_EQ(failure.reason.substr(0, reason.size()), reason) << failure.reason;
      EXPECT_EQ(failure.remedy, texts->sToolText[c.cause.remedy]);
      if (texts == &german) remedies.insert(failure.remedy);
    }
  }
  // No two causes share their advice.
  EXPECT_EQ(remedies.size(), 4u);
  // The German words are really German, not the built-in English.
  EXPECT_NE(german.sToolText[tooltext::kPortInUse], english.sToolText[tooltext::kPortInUse]);
}

TEST(PortFailureText, PermissionRemedyNamesTheGroupInTheGivenLanguage) {
  const Texts german = German();
  // Where the system names no group (here: no such path), the one that
  // owns serial devices on Debian.
  const QString device = QStringLiteral("/dev/pellator-no-such-port");
  const PortFailure f =
      DescribeOpenFailure(german, device, OpenFailureKind::PermissionDenied, QString());
  const std::string group = "dialout";
  EXPECT_EQ(f.reason, FillIn(german.sToolText[tooltext::kPortPermission], {device.toStdString()}));
  EXPECT_EQ(f.remedy, FillIn(german.sToolText[tooltext::kPortPermissionRemedy], {group, group}));
  EXPECT_NE(f.remedy.find("\"" + group + "\""), std::string::npos) << f.remedy;
  EXPECT_NE(f.remedy.find("usermod -aG " + group + " $USER"), std::string::npos) << f.remedy;
}

}  // namespace
}  // namespace pel::test
