#pragma once

// The interactive steps of the print and Excel export actions: asking for the file
// name, opening the written file, and running the print preview or print dialog.
//
// The one seam for tests and for hosts without a screen, like the message box's
// presenter: while a presenter is installed its functions replace the real dialogs.
// A function left empty in the installed presenter keeps the real behaviour for
// that step.

#include <ymtblib_export.h>

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace ym::report {

struct ReportPresenter
{
    // The file to write, asked in a save dialog; empty when the user cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &defaultPath,
                          const QString &filter)>
        saveFileName;
    // Opens a written file, or a folder, with the desktop's application for it.
    std::function<void(const QString &path)> openFile;
    // Runs a modal dialog (the print preview, the print dialog) and answers its result.
    std::function<int(QDialog &dialog)> runDialog;
};

// Installs a presenter (a default-constructed one restores the real dialogs) and
// answers the one it replaces.
ReportPresenter SetReportPresenter(ReportPresenter presenter);

// The steps as the actions call them: through the presenter when it has the step,
// otherwise the real dialog.
QString AskSaveFileName(QWidget *parent, const QString &caption, const QString &defaultPath,
                        const QString &filter);
void OpenReportFile(const QString &path);
int RunReportDialog(QDialog &dialog);

// Installs a presenter for one scope and puts the previous one back at its end.
class YMTBLIB_EXPORT ScopedReportPresenter final
{
public:
    explicit ScopedReportPresenter(ReportPresenter presenter)
        : m_previous(SetReportPresenter(std::move(presenter)))
    {}
    ~ScopedReportPresenter() { SetReportPresenter(std::move(m_previous)); }
    ScopedReportPresenter(const ScopedReportPresenter &) = delete;
    ScopedReportPresenter &operator=(const ScopedReportPresenter &) = delete;

private:
    ReportPresenter m_previous;
};

} // namespace ym::report
