#pragma once

// "dovarn-host admin": administration of a shared PostgreSQL database.
//
//   dovarn-host admin --pg CONNINFO init [--sample]
//   dovarn-host admin --pg CONNINFO grant ROLE GROUP
//   dovarn-host admin --pg CONNINFO revoke ROLE GROUP
//
// init creates or migrates the schema, the owner role and the groups (an empty
// register; the generated sample only with --sample); run again it changes nothing.
// grant and revoke give and take a login role's group (dovarn_viewer, dovarn_editor,
// dovarn_auditor, dovarn_admin). The connection's role must be allowed to administer
// (host/server/administration.h). Prints what was done; exit status 0 on success,
// 1 on a refusal or failure (its text on standard error), 2 for a usage error.

#include <QStringList>

#include <iosfwd>

namespace ym::app {

inline constexpr int AdminUsageError = 2;

// `arguments` are those after the word "admin". Needs a QCoreApplication.
int adminCommand(const QStringList &arguments, std::ostream &out, std::ostream &err);

// The entry from main: argv[1] is "admin". Creates the application object.
int runAdminCommand(int argc, char **argv);

} // namespace ym::app
