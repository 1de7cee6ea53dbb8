#pragma once
// The window's own preferences, kept by Qt in the user's settings beside
// Pel_config.ini, whose layout stays as it is: the ports used last (offered
// first in the port field's list) and whether the adapter echoes.

#include <QString>
#include <QStringList>

namespace pel::toolsettings {

constexpr int kRecentPorts = 5;

QStringList RecentPorts();
// Puts `name` first, once, keeping at most kRecentPorts.
void RememberPort(const QString& name);

bool AdapterEchoes();
void SetAdapterEchoes(bool echoes);

}  // namespace pel::toolsettings
