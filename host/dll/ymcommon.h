#pragma once

// ymCommon, the host library of dictionaries and the database date. Modules find
// its exports by name at run time (GetLibProcAddress) and call them through these
// types.

#include "host/dll/hostcall.h"

#include <QString>
#include <QStringList>

// "FillDictionaryToItems": clears both lists, then puts the entries of the named
// dictionary into them, key i in `keys` and caption i in `captions`, and answers
// the entry count. Either list may be null. A dictionary the server cannot answer
// gives 0 entries.
using FillDictionaryToItemsFunc = int(YM_HOSTCALL *)(const QString *name, QStringList *keys,
                                                     QStringList *captions);

// "GetDatabaseDate": the server's date and time as a day count since 1899-12-30;
// the local clock when the server cannot answer.
using GetDatabaseDateFunc = double(YM_HOSTCALL *)();

extern "C" {
int YM_HOSTCALL FillDictionaryToItems(const QString *name, QStringList *keys,
                                      QStringList *captions);
double YM_HOSTCALL GetDatabaseDate();
}
