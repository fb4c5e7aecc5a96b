#pragma once

// A file written beside its target under a temporary name and moved over the target
// in one step when finished: a reader never sees half a file, a failure leaves the
// old file as it was, and a symbolic link at the target is replaced by the file
// rather than written through into whatever it points at.

#include <QString>

namespace ym::report {

// Removed on every way out unless committed.
class TempFile final
{
public:
    // Creates the temporary file (a new one, never one that is there); path() is
    // empty and error() says why when that fails.
    explicit TempFile(const QString &target);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const QString &path() const { return m_path; }
    const QString &error() const { return m_error; }

    // Moves the finished file over the target in one step.
    bool commit(const QString &target, QString *error);

private:
    QString m_path;
    QString m_error;
    bool m_committed = false;
};

} // namespace ym::report
