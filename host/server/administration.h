#pragma once

// Administration of a shared PostgreSQL database, without hand-written SQL:
//   init    creates or migrates the schema, the owner role dovarn_owner and the
//           groups (optionally with the generated sample); run again it changes
//           nothing. Needs a superuser.
//   grant   makes a login role a member of one of the groups (and a user of the
//           register); revoke takes the membership away. Need a superuser, or a
//           role with CREATEROLE that is a member of dovarn_admin.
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
    QString text; // what was done, or why not
};

// The group roles, from fewest to most rights.
const QStringList &groupRoles();

AdminOutcome initDatabase(const ServerConfig &config, bool sample);
AdminOutcome grantGroup(const ServerConfig &config, const QString &role, const QString &group);
AdminOutcome revokeGroup(const ServerConfig &config, const QString &role, const QString &group);

} // namespace ym::server
