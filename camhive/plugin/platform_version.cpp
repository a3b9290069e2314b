/*
 * Builds the operating system's description from Qt's QSysInfo, in a form chosen when the program
 * is compiled, not when it runs.
 */
#include "camhive/plugin/platform_version.h"

#include <QString>
#include <QSysInfo>

namespace camhive {

std::string platformVersion() {
#ifdef __APPLE__
  return "macOS " + QSysInfo::productVersion().toStdString();
#else
  return QSysInfo::prettyProductName().toStdString() + ", " + QSysInfo::kernelType().toStdString() +
         " " + QSysInfo::kernelVersion().toStdString();
#endif
}

}  // namespace camhive
