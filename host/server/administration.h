#pragma once

// Administration of a shared PostgreSQL database, without hand-written SQL:
//   init    creates or migrates the schema, the owner role dovarn_owner and the
//           groups (optionally with the generated sample); run again it changes
//           nothing. Needs a superuser.
//           It warns of group members whose own rights reach past the database's
//           checks (CREATEROLE, membership of dovarn_owner).
//   grant   makes a login role a member of one of the groups (and a user of the
//           register); revoke takes the membership away. Need a superuser or a
//           member of dovarn_admin, no CREATEROLE: the database's functions
//           dovarn_grant_group and dovarn_revoke_group change only the four groups,
//           only for login roles.
// Each refuses, with a clear text, a role that may not administer.
//
// The groups and the rights bits their members get (1 add and edit, 2 delete):
//   dovarn_viewer 0, dovarn_editor 1, dovarn_auditor 2, dovarn_admin 3.

#include "host/server/server.h"

#include <QString>
#include <QStringList>

namespace ym::server {

struct AdminOutcome
{
    bool ok = false;
    QString text;         // what was done, or why not
    QStringList warnings; // what the administrator should put right, one a line
};

// The group roles, from fewest to most rights.
const QStringList &groupRoles();

AdminOutcome initDatabase(const ServerConfig &config, bool sample);
AdminOutcome grantGroup(const ServerConfig &config, const QString &role, const QString &group);
AdminOutcome revokeGroup(const ServerConfig &config, const QString &role, const QString &group);

} // namespace ym::server
