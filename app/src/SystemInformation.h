// The block of version, system and drive information that a saved repair log can begin
// with, for a support request. Its texts are English whatever the window's language: support
// reads them.
#pragma once

#include <QStringList>
#include <functional>
#include <vector>

#include "MountTable.h"

namespace zeko::app {

// What the drive lines ask of the system, so that tests can give a mount table of their own.
struct TDriveQueries {
    // Whether the block device behind a mount is one the user can take out.
    std::function<bool(const TMountEntry &entry)> IsRemovable;
    // Total bytes and bytes free to this user of the file system mounted there; false when
    // the file system cannot tell.
    std::function<bool(const QString &mountPoint, qint64 &total, qint64 &free)> Space;
};
TDriveQueries SystemDriveQueries();

// "Drive Information:" and one line per mounted file system, in table order.
QStringList DriveInformation(const std::vector<TMountEntry> &table, const TDriveQueries &queries);

// The environment as this process holds it, in its order; the value of a variable whose
// name suggests a secret is masked.
QStringList EnvironmentInformation();

// The whole system block, from "Version Information:" to the separators around "End of
// System Information".
QStringList SystemInformation(const QString &separator);

}  // namespace zeko::app
