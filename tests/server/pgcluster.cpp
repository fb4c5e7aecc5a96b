/*
 * Sets up throwaway PostgreSQL servers on this machine for the tests: a primary, with TLS if
 * wanted, and a streaming standby copied from it. startPrimary() has to come before
 * startStandby(), because the nodes are appended to m_nodes in that order and are later looked up
 * by their Node value. External programs are started through run(), which changes to the postgres
 * user when the tests run as root. control() wraps pg_ctl and keeps each node's running flag, from
 * which the destructor knows what to stop. Data, sockets, logs and certificates lie under the one
 * temporary folder.
 */
#include "tests/server/pgcluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace ym::server::test {

namespace {

// The newest installed PostgreSQL's programs, or empty.
QString findPgBin()
{
    // The folders are named by version and sorted as numbers, since as text "9" would come after
    // "10". A name that is no number counts as 0 and so is tried last.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        // A version folder may hold client programs alone; without initdb it is passed over and
        // the next older one is tried.
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

// A TCP port on 127.0.0.1 that nothing listens on now.
int freePort()
{
    // Binding to port 0 lets the system pick a free port, which getsockname() then reads back. The
    // socket is closed before returning, so the port is free but not reserved, and the caller
    // should start its server soon. Any failure gives 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool appendTo(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return false;
    // Both sides count bytes of the UTF-8 form; the length of the QString would differ as soon as
    // a path held a character outside ASCII.
    return file.write(text.toUtf8()) == text.toUtf8().size();
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    return file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

// The programs are looked for once, here. If none are found m_bin stays empty, and startPrimary()
// reports it.
PgTestCluster::PgTestCluster()
    : m_bin(findPgBin())
{}

PgTestCluster::~PgTestCluster()
{
    // Counts down with an unsigned index: for two nodes it visits 1 and then 0, so the standby
    // stops before its primary. An immediate stop skips the orderly shutdown, which is fine for
    // data that is thrown away. It has to happen here, while the temporary folder still exists.
    for (std::size_t i = m_nodes.size(); i-- > 0;)
        if (m_nodes[i].running)
            control(static_cast<Node>(i),
                    {QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
}

QString PgTestCluster::unavailableReason()
{
    // An empty text means that the tests can run.
    return findPgBin().isEmpty() ? QStringLiteral("PostgreSQL is not installed") : QString();
}

QString PgTestCluster::pgBin(const char *program) const
{
    return m_bin + u'/' + QString::fromLatin1(program);
}

bool PgTestCluster::run(const QString &program, const QStringList &arguments, QString *error,
                        bool asPostgres)
{
    QProcess process;
    // The child must not inherit the caller's working directory, which the postgres user may be
    // unable to enter.
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // PostgreSQL's server programs refuse to run as root, so root hands them to the postgres user
    // through runuser. Anyone else runs them directly, whatever asPostgres says.
    if (asPostgres && ::geteuid() == 0)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    // The limit is 120000 ms, two minutes. A program that cannot be started also ends up here as
    // not finished, so it is reported like one that failed or crashed.
    const bool finished = process.waitForFinished(120000);
    const bool ok =
        finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error != nullptr)
        *error = program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
                 QString::fromLocal8Bit(process.readAll());
    return ok;
}

bool PgTestCluster::startPrimary(bool tls, QString *error)
{
    if (m_bin.isEmpty() || !m_dir.isValid()) {
        *error = QStringLiteral("no PostgreSQL or no temporary folder");
        return false;
    }
    // The postgres user must enter the folder.
    if (::geteuid() == 0 &&
        !run(QStringLiteral("chown"), {QStringLiteral("postgres"), m_dir.path()}, error, false))
        return false;
    Server primary{m_dir.filePath(QStringLiteral("primary")), freePort()};
    const QString data = primary.folder + QStringLiteral("/data");
    // The socket folder is made beside the data folder and not in it, because initdb insists on an
    // empty or absent data folder. The server does not create the socket folder itself.
    if (!run(QStringLiteral("mkdir"),
             {QStringLiteral("-p"), primary.folder + QStringLiteral("/sock")}, error) ||
        !run(pgBin("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
             error))
        return false;
    // These lines go at the end of the file initdb wrote, and PostgreSQL takes the last value
    // given for a setting. With fsync off a system crash could ruin the data, but it runs faster,
    // and the data does not outlive the test.
    QString conf = QStringLiteral("port = %1\nunix_socket_directories = '%2/sock'\n"
                                  "listen_addresses = '127.0.0.1'\nfsync = off\n")
                       .arg(primary.port)
                       .arg(primary.folder);
    // The certificates must be there before the server starts, as it reads them then. The access
    // rules are replaced as a whole: PostgreSQL uses the first line that matches, so a default
    // line left in front could admit connections without TLS.
    if (tls) {
        if (!makeCertificates(error))
            return false;
        conf += QStringLiteral("ssl = on\nssl_cert_file = '%1/server.crt'\n"
                               "ssl_key_file = '%1/server.key'\n")
                    .arg(m_dir.path());
        // TLS or nothing over the network; the socket is the test's own.
        if (!writeFile(data + QStringLiteral("/pg_hba.conf"),
                       QStringLiteral("local all all trust\nlocal replication all trust\n"
                                      "hostssl all all 127.0.0.1/32 trust\n"
                                      "hostnossl all all 127.0.0.1/32 reject\n")))
            return false;
    }
    // As root the files belong to postgres; the configuration is appended by a shell
    // of theirs.
    const QString confFile = data + QStringLiteral("/postgresql.conf");
    // The text is first written to a file of the test's own, which the shell then appends as
    // postgres. The paths are passed as $0 and $1 and not pasted into the command, so blanks or
    // quotes in them do no harm.
    if (::geteuid() == 0) {
        const QString staged = m_dir.filePath(QStringLiteral("primary.conf"));
        if (!writeFile(staged, conf) ||
            !run(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("cat \"$0\" >> \"$1\""), staged, confFile},
                 error))
            return false;
    } else if (!appendTo(confFile, conf)) {
        *error = QStringLiteral("cannot write ") + confFile;
        return false;
    }
    // The node is listed before it is started because control() looks it up in m_nodes.
    m_nodes.push_back(primary);
    if (!control(Primary,
                 {QStringLiteral("start"), QStringLiteral("-l"),
                  primary.folder + QStringLiteral("/server.log")},
                 error))
        return false;
    return true;
}

// Makes two certificate authorities and one server certificate. "root" signs the server's
// certificate and "other" signs nothing, so a client that trusts only "other" cannot verify the
// server.
bool PgTestCluster::makeCertificates(QString *error)
{
    const QString dir = m_dir.path();
    const auto openssl = [&](const QStringList &arguments) {
        return run(QStringLiteral("openssl"), arguments, error, false);
    };
    const QString subjectAltName = dir + QStringLiteral("/san.ext");
    if (!writeFile(subjectAltName, QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1\n")))
        return false;
    for (const char *ca : {"root", "other"}) {
        const QString name = dir + u'/' + QString::fromLatin1(ca);
        if (!openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                      QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-subj"),
                      QStringLiteral("/CN=dovarn test CA ") + QString::fromLatin1(ca),
                      QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                      QStringLiteral("-out"), name + QStringLiteral(".crt")}))
            return false;
    }
    // First a key and a signing request, then the signature by the root authority. The serial
    // number file does not exist yet, hence -CAcreateserial.
    if (!openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                  dir + QStringLiteral("/server.key"), QStringLiteral("-out"),
                  dir + QStringLiteral("/server.csr")}) ||
        !openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                  dir + QStringLiteral("/server.csr"), QStringLiteral("-CA"),
                  dir + QStringLiteral("/root.crt"), QStringLiteral("-CAkey"),
                  dir + QStringLiteral("/root.key"), QStringLiteral("-CAcreateserial"),
                  QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                  subjectAltName, QStringLiteral("-out"), dir + QStringLiteral("/server.crt")}))
        return false;
    // The server refuses a key others may read.
    QFile::setPermissions(dir + QStringLiteral("/server.key"),
                          QFile::ReadOwner | QFile::WriteOwner);
    // As root the files were created for root, but the server runs as postgres and could not read
    // a key that is open to its owner alone.
    if (::geteuid() == 0)
        return run(QStringLiteral("chown"),
                   {QStringLiteral("postgres"), dir + QStringLiteral("/server.key"),
                    dir + QStringLiteral("/server.crt")},
                   error, false);
    return true;
}

// The primary must be running, since its data is copied from it live over its socket, where the
// access rules allow replication.
bool PgTestCluster::startStandby(QString *error)
{
    if (m_nodes.empty()) {
        *error = QStringLiteral("no primary");
        return false;
    }
    Server standby{m_dir.filePath(QStringLiteral("standby")), freePort()};
    const QString data = standby.folder + QStringLiteral("/data");
    // -R writes the settings that make the copy start as a standby of this primary, and -X stream
    // fetches the log written during the copy. The fast checkpoint saves waiting for a spread-out
    // one.
    if (!run(QStringLiteral("mkdir"),
             {QStringLiteral("-p"), standby.folder + QStringLiteral("/sock")}, error) ||
        !run(pgBin("pg_basebackup"),
             {QStringLiteral("-D"), data, QStringLiteral("-R"), QStringLiteral("--checkpoint=fast"),
              QStringLiteral("-X"), QStringLiteral("stream"), QStringLiteral("-h"),
              m_nodes[Primary].folder + QStringLiteral("/sock"), QStringLiteral("-p"),
              QString::number(m_nodes[Primary].port), QStringLiteral("-U"),
              QStringLiteral("postgres")},
             error))
        return false;
    m_nodes.push_back(standby);
    // Its own port and socket on the command line, over the primary's copied settings.
    return control(Standby,
                   {QStringLiteral("start"), QStringLiteral("-l"),
                    standby.folder + QStringLiteral("/server.log"), QStringLiteral("-o"),
                    QStringLiteral("-p %1 -k %2/sock").arg(standby.port).arg(standby.folder)},
                   error);
}

// -w makes pg_ctl wait until the action is complete, so a caller can connect as soon as a start
// returns true.
bool PgTestCluster::control(Node node, const QStringList &arguments, QString *error)
{
    Server &server = m_nodes.at(node);
    QStringList all{QStringLiteral("-D"), server.folder + QStringLiteral("/data"),
                    QStringLiteral("-w")};
    all += arguments;
    // Without -l the server would go on writing to pg_ctl's output, which is the pipe that run()
    // reads. A caller's own -l is left as it is.
    if (arguments.value(0) == u"restart" || arguments.value(0) == u"start")
        if (!arguments.contains(QStringLiteral("-l")))
            all << QStringLiteral("-l") << server.folder + QStringLiteral("/server.log");
    // The output is collected here first because the caller may pass no error pointer, as the
    // destructor does.
    QString reason;
    const bool ok = run(pgBin("pg_ctl"), all, &reason);
    // The flag follows successful commands only. A stop clears it, a promote leaves it alone, and
    // anything else that succeeds sets it.
    if (ok && arguments.value(0) == u"stop")
        server.running = false;
    else if (ok && arguments.value(0) != u"promote")
        server.running = true;
    if (!ok && error != nullptr)
        *error = reason;
    return ok;
}

// A host that begins with a slash is taken by libpq as a socket folder, and the port is still
// needed because it is part of the socket's file name. at() throws for a node that was not
// started.
QString PgTestCluster::socketConnInfo(Node node, const QString &dbname) const
{
    const Server &server = m_nodes.at(node);
    return QStringLiteral("host=%1/sock port=%2 dbname=%3 user=postgres")
        .arg(server.folder)
        .arg(server.port)
        .arg(dbname);
}

// libpq pairs the hosts with the ports in order and tries them in turn. A server that does not
// accept writes is passed over, so this reaches the primary at first and the standby once it has
// been promoted. Both nodes must have been added before.
QString PgTestCluster::failoverConnInfo(const QString &dbname) const
{
    return QStringLiteral("host=%1/sock,%2/sock port=%3,%4 dbname=%5 user=postgres "
                          "target_session_attrs=read-write")
        .arg(m_nodes.at(Primary).folder, m_nodes.at(Standby).folder)
        .arg(m_nodes.at(Primary).port)
        .arg(m_nodes.at(Standby).port)
        .arg(dbname);
}

// The file exists only after startPrimary() was called with tls set; the same holds for the other
// authority's file below.
QString PgTestCluster::rootCertificate() const
{
    return m_dir.filePath(QStringLiteral("root.crt"));
}

QString PgTestCluster::otherRootCertificate() const
{
    return m_dir.filePath(QStringLiteral("other.crt"));
}

} // namespace ym::server::test
