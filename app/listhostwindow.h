#pragma once

// The host's own window around the module's announcement list, as a host that
// wants only the list builds it: a small filter bar of its own (market, range of
// default dates, refresh and export buttons) above a container into which
// SHOW_Showdovarn_List places the list. The parameter callback builds the list
// method's document from the filter bar each time the list asks.

#include <QPointer>
#include <QWidget>

#include "module/ymDovarn.h"

class QComboBox;
class QDateEdit;
class QPushButton;

namespace ym::app {

class ListHostWindow final : public QWidget
{
    Q_OBJECT
public:
    // Null frame(): the factory gave no list (the module has shown why).
    ListHostWindow(TListFactory factory, QWidget *parent = nullptr);

    QWidget *frame() const { return m_frame; }
    QComboBox *market() const { return m_market; }
    QDateEdit *begin() const { return m_begin; }
    QDateEdit *end() const { return m_end; }

    // Reloads the list (runs its refresh action).
    void refresh();
    // The parameter document of the current filter bar.
    QString paramsDocument() const;

private:
    static bool paramsCallback(void *self, QString &params);
    void runFrameAction(const char *name);

    QComboBox *m_market = nullptr;
    QDateEdit *m_begin = nullptr;
    QDateEdit *m_end = nullptr;
    QWidget *m_container = nullptr;
    QPointer<QWidget> m_frame;
};

} // namespace ym::app
