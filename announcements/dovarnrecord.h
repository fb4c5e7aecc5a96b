#pragma once

// The bond default announcement (债券违约公告) record: its fields, codes and key sets.
//
// Field names carry their type in the prefix (VC_ text, L_ integer code, D_ date,
// EN_ amount with four decimals). Record sets spell the same field in different
// letter cases, so every lookup by name ignores case; parameter documents, on the
// other hand, use the exact spellings of dovarnmethods.h.

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace ym::dovarn {

enum class FieldKind { Text, Code, Date, Amount };

struct FieldInfo
{
    const char *name;
    FieldKind kind;
    const char *caption; // UTF-8
    int maxLength;       // entry limit of a text field; 0: none
};

// The 24 fields in the list's column order.
std::span<const FieldInfo> AnnouncementFields();
// The field of that name (ignoring case); nullptr when there is none.
const FieldInfo *FindField(QStringView name);

// Default progress (VC_WYJD): the codes in the order they are offered everywhere.
struct ProgressCode
{
    const char *code;
    const char *text; // UTF-8
};
std::span<const ProgressCode> ProgressCodes();
// The text of a code; "" for a code outside the table.
QString ProgressText(QStringView code);

// The two yes/no flags are encoded oppositely: L_SFWY stores 0 for yes, L_SFZTGZ
// stores 1 for yes.
namespace Sfwy {
inline constexpr int Yes = 0;
inline constexpr int No = 1;
} // namespace Sfwy
namespace Sfztgz {
inline constexpr int No = 0;
inline constexpr int Yes = 1;
} // namespace Sfztgz
// Processing flag L_CLBZ: how the record came about.
namespace Clbz {
inline constexpr int Manual = 1;
inline constexpr int Automatic = 2;
} // namespace Clbz

// "是"/"否" for the flag values, "手工"/"自动" for the processing flag; "" otherwise.
QString SfwyText(int value);
QString SfztgzText(int value);
QString ClbzText(int value);

// The amount boxes' limits: four decimals, 0 to 99999999999.9999, 18 characters.
inline constexpr int AmountDecimals = 4;
inline constexpr int AmountMaxLength = 18;
inline constexpr const char *AmountMaxText = "99999999999.9999";
inline constexpr const char *AmountDisplayFormat = ",0.0000;-,0.0000";

// The key sets. The read key identifies a record for ymDovarn_Item; the delete key
// adds the processing flag; the row key is the list's key and the order of the
// elements of a row's node identifier.
inline constexpr std::array<const char *, 3> ReadKeyFields{"VC_ISIN", "L_SCLB", "D_WYRQ"};
inline constexpr std::array<const char *, 4> DeleteKeyFields{"VC_ISIN", "L_SCLB", "D_WYRQ",
                                                             "L_CLBZ"};
inline constexpr std::array<const char *, 5> RowKeyFields{"VC_ISIN", "L_SCLB", "D_WYRQ", "D_CXWY",
                                                          "L_CLBZ"};
inline constexpr const char *RowKeyFieldText = "VC_ISIN,L_SCLB,D_WYRQ,D_CXWY,L_CLBZ";

// A row's key read from its node identifier (an array of the five row-key values).
// The texts are the values' text forms; the default date is read as a date.
struct RowKey
{
    QString isin;
    QString sclb;
    ym::DateTime wyrq;
    ym::Variant cxwy; // carried, never sent to the server
    QString clbz;

    // Raises std::invalid_argument for anything but a five-element array, and
    // ym::ConversionError when element 2 is not a date.
    static RowKey FromNodeId(const ym::Variant &nodeId);
};

} // namespace ym::dovarn
