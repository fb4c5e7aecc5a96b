#pragma once

// TymComboBoxValueEn: a search-as-you-type picker over records. As the user types
// into the edit part it either asks its owner for the matching records (query mode,
// OnQuery) or filters the records it holds (local mode), and lists at most
// ViewRecordCount candidates in the open list. Each candidate shows the display
// fields joined by a blank and carries the key field's text as its value. Setting a
// value that is not listed looks the record up and puts it at the top, so a stored
// key can always be shown. The search runs in the drop-down style only; in the
// simple style the edit part takes what is typed as it is.
//
// Typing works on whole characters: a typed character (a surrogate pair, or an
// input method's commit of several characters) replaces the selection at once, and
// Backspace removes one whole character (a combining sequence included). Typed
// quotes are discarded; a pasted quote is doubled in the local filter expression,
// so it is searched for like any other character.

#include "controls/ymcomboboxvaluew.h"

#include "platform/ado/recordset.h"

#include <QPointer>
#include <QStringList>

#include <functional>

namespace ym::ui {
class TADODataSet;
}

namespace ym::dovarn {

class TymComboBoxValueEn : public TymComboBoxValueW
{
    Q_OBJECT
    Q_PROPERTY(bool ConnecttDBQuery READ ConnecttDBQuery WRITE SetConnecttDBQuery)
    Q_PROPERTY(int ViewRecordCount READ ViewRecordCount WRITE SetViewRecordCount)

public:
    // mode 0: the whole text of the edit part after a handled key or a paste;
    // mode 1: a value being set. The records replace the data set's content; a null
    // record set lists nothing.
    using QueryEvent = std::function<ym::ado::RecordSetPtr(TymComboBoxValueEn &sender,
                                                           const QString &text, int mode)>;

    explicit TymComboBoxValueEn(QWidget *parent = nullptr);
    ~TymComboBoxValueEn() override;

    // The candidate records; created with the control and owned by it.
    ym::ui::TADODataSet *DataSet() const { return m_dataSet; }
    QString KeyField;
    QStringList DisplayFields;
    // Must be set for value look-ups in local mode; only tested for being set.
    QPointer<QObject> LocalSource;
    QueryEvent OnQuery;

    bool ConnecttDBQuery() const { return m_connectDBQuery; }
    void SetConnecttDBQuery(bool on) { m_connectDBQuery = on; }
    int ViewRecordCount() const { return m_viewRecordCount; }
    void SetViewRecordCount(int count) { m_viewRecordCount = count; }

    // Local mode: filters the records whose display fields contain the text (every
    // record for an empty text); then lists them. Always true.
    bool FilterItems(const QString &text) override;
    // Looks the record up (in query mode through OnQuery with mode 1) and selects it;
    // an empty value, or one no record has, leaves the selection as it is.
    void SetValue(const QString &value) override;
    // Finds the record whose key text is exactly the value, lists it when it is not
    // listed (at the top) and selects it.
    void LocateValue(const QString &value);
    // Rebuilds the items and values from the data set: at most ViewRecordCount
    // records (at least one when there are any), in data-set order.
    void FillFromDataSet();

    // The filter expression of local mode for a search text.
    QString FilterExpression(const QString &text) const;
    // The caption of one record of the data set: the display fields' texts joined by
    // a blank, empty leading ones leaving no separator.
    QString DisplayTextAt(ym::ado::Bookmark row) const;

protected:
    bool EditPartEvent(QEvent *event) override;
    bool ListEvent(QEvent *event) override;
    void EditPartCreated(QLineEdit *edit) override;

private:
    bool keyPress(QKeyEvent *event);
    bool inputMethod(QInputMethodEvent *event);
    void insertTyped(const QString &typed);
    // Lists the items matching `text` (asking OnQuery first when `query`), opens the
    // list when any match and selects the first; the edit is left showing `text`.
    void refilter(const QString &text, bool query);
    void search(int caret);
    void afterPasteOrCut(bool paste);
    bool acceptHighlighted();
    void takeQueryResult(const QString &text, int mode);
    bool showContextMenu(QEvent *event);

    ym::ui::TADODataSet *m_dataSet;
    bool m_connectDBQuery = true;
    int m_viewRecordCount = 100;
};

} // namespace ym::dovarn
