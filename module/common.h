#pragma once

// The module's common look-ups: the skin hook for dialogs, host dictionaries, the
// database and account dates, and the list of securities. The host libraries they
// use (ymCommon, ymSkin) are optional: without one, dictionaries are empty, the
// database date is the local clock and dialogs keep their own look.

#include "platform/rtl/datetime.h"

#include <QString>
#include <QStringList>

class QWidget;
class TymComboBoxValue;

// Hands the dialog to the host's skin (ymSkin "SkinDialogForm") while the
// appearance block is open; otherwise does nothing.
void SkinDialog(QWidget *form, int option);

// Fills the keys and captions of the host dictionary `name` (ymCommon
// "FillDictionaryToItems") and answers the entry count. In the account-set
// dictionaries "用户账套", "基金账套" and "管理账套" each caption becomes
// key + "_" + caption. Without the host library the lists stay untouched and the
// answer is 0. Either list may be null.
int FillDictItems(const QString &name, QStringList *keys, QStringList *captions);
// The same into a value combo box: keys as its values, captions as its items, in
// one change that raises no change event and clears the selection.
int FillDictItems(const QString &name, TymComboBoxValue *box);

// The server's date and time (ymCommon "GetDatabaseDate"), else the local clock.
ym::DateTime GetDBDate();

// The database date plus the "AccountDateStep" days of section "SysInfo" of the
// host's configuration file (0 without file or key), time of day dropped.
ym::DateTime GetAccountDate();

// Fills the securities of class `zqlb` in market `sclb` (empty: all) from the
// business method "Stock_List": keys are the internal numbers (l_zqnm), captions
// the code (market code, else security code) padded to 8 characters, the name and
// the market in parentheses. Both lists are cleared first; either may be null.
// Answers the number of securities; on failure shows the server's error under
// "获取证券列表" and answers 0 with the lists empty. `codes`, when given, gets each
// security's own code (vc_zqdm), which a caption shows only without a market code.
int FillStockList(const QString &zqlb, const QString &sclb, QStringList *keys,
                  QStringList *captions, QStringList *codes = nullptr);
int FillStockList(const QString &zqlb, const QString &sclb, TymComboBoxValue *box);
