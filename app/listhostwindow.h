#pragma once

// The host's own window around the module's announcement list, as a host that
// wants only the list builds it: a filter bar above a container into which
// SHOW_Showdovarn_List places the list. The bar is the module's own window's: the
// same captions (市场类别 with <全部> first, 违约日期 … － …), the same boxes and
// widths, both dates the account date at first; then the list's 刷新 and 导出. The
// parameter callback builds the list method's document from the bar each time the
// list asks.

#include <QPointer>
#include <QWidget>

#include "module/ymDovarn.h"

class TymComboBoxValue;
class TymfDateTimePicker;

namespace ym::app {

class ListHostWindow final : public QWidget
{
    Q_OBJECT
public:
    // Null frame(): the factory gave no list (the module has shown why).
    ListHostWindow(TListFactory factory, QWidget *parent = nullptr);

    QWidget *frame() const { return m_frame; }
    TymComboBoxValue *market() const { return m_market; }
    TymfDateTimePicker *begin() const { return m_begin; }
    TymfDateTimePicker *end() const { return m_end; }

    // Reloads the list (runs its refresh action).
    void refresh();
    // The parameter document of the current filter bar.
    QString paramsDocument() const;

private:
    static bool paramsCallback(void *self, QString &params);
    void runFrameAction(const char *name);

    TymComboBoxValue *m_market = nullptr;
    TymfDateTimePicker *m_begin = nullptr;
    TymfDateTimePicker *m_end = nullptr;
    QWidget *m_container = nullptr;
    QPointer<QWidget> m_frame;
};

} // namespace ym::app
