/*
 * Keeps a few preferences in an INI file of the user's scope. Each access opens its own
 * short-lived QSettings, whose destructor writes changes out, so nothing is held here between
 * calls.
 */
#include "ToolSettings.h"

#include <QSettings>

namespace pel::toolsettings {

namespace {

QSettings Store() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pellator"),
                   QStringLiteral("pellator-window"));
}

constexpr const char* kRecentKey = "ports/recent";
constexpr const char* kEchoKey = "ports/adapterEchoes";

}  // namespace

QStringList RecentPorts() {
  QStringList names = Store().value(kRecentKey).toStringList();
  // An empty entry is no port and would take one of the kRecentPorts places.
  names.removeAll(QString());
  while (names.size() > kRecentPorts) names.removeLast();
  return names;
}

void RememberPort(const QString& name) {
  if (name.trimmed().isEmpty()) return;
  QStringList names = RecentPorts();
  // With A, B, C stored, remembering C gives C, A, B: the old entry goes before the new one is put
  // first.
  names.removeAll(name);
  names.prepend(name);
  while (names.size() > kRecentPorts) names.removeLast();
  Store().setValue(kRecentKey, names);
}

bool AdapterEchoes() {
  return Store().value(kEchoKey, false).toBool();
}

void SetAdapterEchoes(bool echoes) {
  Store().setValue(kEchoKey, echoes);
}

}  // namespace pel::toolsettings
