/*
 * Holds the fixed tables that describe an announcement's fields and progress codes, with the
 * look-ups that turn names and codes into captions and texts. It also unpacks a list row's node
 * identifier into a typed key for the calls that read or delete the record. The tables are
 * constants, so spans and pointers into them stay valid for the whole run.
 */
#include "announcements/dovarnrecord.h"

#include <stdexcept>

namespace ym::dovarn {

namespace {

// The order is the list's column order. The array size must follow the entries: one too many does
// not compile, but one too few leaves a blank entry at the end.
constexpr std::array<FieldInfo, 24> kFields{{
    {"VC_ISIN", FieldKind::Text, "市场代码", 0},
    {"VC_ZQDM", FieldKind::Text, "证券代码", 20},
    {"VC_ZQJC", FieldKind::Text, "证券名称", 100},
    {"L_SCLB", FieldKind::Code, "市场类别", 0},
    {"D_YWRQ", FieldKind::Date, "日期", 0},
    {"D_FBRQ", FieldKind::Date, "信息发布日期", 0},
    {"D_WYRQ", FieldKind::Date, "违约日期", 0},
    {"D_CXWY", FieldKind::Date, "撤销违约日期", 0},
    {"VC_WYJD", FieldKind::Code, "违约进度", 0},
    {"EN_YFBXJE", FieldKind::Amount, "应付本息额", 0},
    {"EN_YFLXJE", FieldKind::Amount, "其中：应付利息额", 0},
    {"EN_YFBJJE", FieldKind::Amount, "其中：应付本金额", 0},
    {"EN_SJJE", FieldKind::Amount, "涉及金额", 0},
    {"EN_LXJE", FieldKind::Amount, "其中：利息金额", 0},
    {"EN_BJJE", FieldKind::Amount, "其中：本金金额", 0},
    {"EN_EWBCJE", FieldKind::Amount, "额外补偿金额", 0},
    {"VC_FZRWYYY", FieldKind::Text, "发债人违约原因", 200},
    {"VC_DBJGBH", FieldKind::Text, "违约担保机构编号", 200},
    {"VC_DBJGBLYYY", FieldKind::Text, "担保机构不履约原因", 200},
    {"L_SFWY", FieldKind::Code, "是否违约", 0},
    {"L_SFZTGZ", FieldKind::Code, "是否暂停估值", 0},
    {"VC_BZ", FieldKind::Text, "备注", 200},
    {"L_CLBZ", FieldKind::Code, "处理标志", 0},
    {"VC_LLR", FieldKind::Text, "修改人", 0},
}};

constexpr std::array<ProgressCode, 11> kProgress{{
    {"201", "正常到期利息违约"},
    {"202", "正常到期本金违约"},
    {"203", "正常到期本金和利息违约"},
    {"204", "提前到期利息违约"},
    {"205", "提前到期本金违约"},
    {"206", "提前到期本金和利息违约"},
    {"207", "分期还本利息违约"},
    {"208", "分期还本本金违约"},
    {"209", "分期还本本金和利息违约"},
    {"801", "其他违约"},
    {"901", "撤销后未违约"},
}};

} // namespace

std::span<const FieldInfo> AnnouncementFields()
{
    return kFields;
}

const FieldInfo *FindField(QStringView name)
{
    // Iterates by reference because the address of the entry is returned; a copy would leave the
    // caller with a dangling pointer. "l_sclb" finds "L_SCLB".
    for (const FieldInfo &field : kFields) {
        if (name.compare(QLatin1String(field.name), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

std::span<const ProgressCode> ProgressCodes()
{
    return kProgress;
}

// The code must match exactly, without trimming: "201" has a text, " 201" gives an empty one.
QString ProgressText(QStringView code)
{
    for (const ProgressCode &entry : kProgress) {
        if (code == QLatin1String(entry.code))
            return QString::fromUtf8(entry.text);
    }
    return {};
}

// Not interchangeable with SfztgzText: 0 reads "是" here and "否" there.
QString SfwyText(int value)
{
    switch (value) {
    case Sfwy::Yes:
        return QStringLiteral("是");
    case Sfwy::No:
        return QStringLiteral("否");
    default:
        return {};
    }
}

QString SfztgzText(int value)
{
    switch (value) {
    case Sfztgz::No:
        return QStringLiteral("否");
    case Sfztgz::Yes:
        return QStringLiteral("是");
    default:
        return {};
    }
}

QString ClbzText(int value)
{
    switch (value) {
    case Clbz::Manual:
        return QStringLiteral("手工");
    case Clbz::Automatic:
        return QStringLiteral("自动");
    default:
        return {};
    }
}

RowKey RowKey::FromNodeId(const ym::Variant &nodeId)
{
    // Checked before any element is read, so the fixed indexes below cannot run past the array.
    // They follow the order of RowKeyFields, and a change there must be repeated here.
    if (!nodeId.isArray() || nodeId.array().size() != RowKeyFields.size())
        throw std::invalid_argument("an announcement's node identifier holds its five key values");
    const ym::VariantArray &values = nodeId.array();
    RowKey key;
    key.isin = QString::fromStdString(values[0].toString());
    key.sclb = QString::fromStdString(values[1].toString());
    key.wyrq = values[2].asDate();
    // Kept as a variant without conversion, so a row whose withdrawal date is empty does not fail
    // here.
    key.cxwy = values[3];
    key.clbz = QString::fromStdString(values[4].toString());
    return key;
}

} // namespace ym::dovarn
