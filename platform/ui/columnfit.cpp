#include "platform/ui/columnfit.h"

#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "platform/ui/guard.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ym::ui {

namespace {

// Room around a cell's text: the painters' margins and the column line.
constexpr int kCellPadding = 6;
// Room around a title: its margins and the sort marker at its right.
constexpr int kTitlePadding = 6 + 13;

// The next code point of UTF-8 text; malformed bytes read as themselves.
char32_t nextCodePoint(const std::string &text, std::size_t &i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (i + std::size_t(extra) >= text.size())
        extra = 0;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        c = (c << 6) | (byte(i + std::size_t(k)) & 0x3F);
    i += std::size_t(extra) + 1;
    return c;
}

// A number's value for comparing, or none for a Null or a field that is no number.
std::optional<double> numberAt(const ado::RecordSet &rows, ado::Bookmark row, int field)
{
    if (rows.isNull(row, field))
        return std::nullopt;
    switch (rows.field(field).type) {
    case ado::FieldType::Int16:
    case ado::FieldType::Int32:
    case ado::FieldType::Int64:
        return double(rows.int64At(row, field));
    case ado::FieldType::Float:
        return rows.doubleAt(row, field);
    case ado::FieldType::Decimal:
    case ado::FieldType::Currency:
        return rows.decimalAt(row, field).toDouble();
    default:
        return std::nullopt;
    }
}

// Whether a number field's display format gives every value its places in full
// (no optional decimals, one section), so that the longest text belongs to the
// largest or the smallest value.
bool fixedNumberFormat(const TField &field, const ado::RecordSet &rows)
{
    const ado::FieldType type = rows.field(field.RecordsetIndex()).type;
    if (type == ado::FieldType::Text || type == ado::FieldType::Boolean ||
        type == ado::FieldType::Date || type == ado::FieldType::DateTime)
        return false;
    const QString &format = field.DisplayFormat();
    if (format.isEmpty() || format.contains(QLatin1Char(';')) ||
        format.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return false;
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    return point < 0 || !format.mid(point).contains(QLatin1Char('#'));
}

} // namespace

ColumnFitter::ColumnFitter(TDBGridEh &grid)
    : m_grid(grid)
{}

double ColumnFitter::textWidth(const std::string &utf8) const
{
    if (m_advanceFont != m_grid.font()) {
        m_advanceFont = m_grid.font();
        m_advances.clear();
    }
    const QFontMetricsF metrics(m_advanceFont);
    double width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        auto found = m_advances.find(c);
        if (found == m_advances.end()) {
            const char32_t one[1] = {c};
            found =
                m_advances.emplace(c, metrics.horizontalAdvance(QString::fromUcs4(one, 1))).first;
        }
        width += found->second;
    }
    return width;
}

int ColumnFitter::contentWidth(const TColumnEh &column) const
{
    const QFontMetricsF metrics(m_grid.font());
    const double cap = metrics.horizontalAdvance(QLatin1Char('0')) * MaxFitChars;
    double title = metrics.horizontalAdvance(column.TitleCaption()) + kTitlePadding;

    TField *field = column.Field();
    TADODataSet *dataSet = m_grid.DataSet();
    if (!field || column.Checkboxes() || !dataSet || !dataSet->Active() || !dataSet->Recordset())
        return int(std::ceil(std::min(title, cap + kTitlePadding)));

    const ado::RecordSet &rows = *dataSet->Recordset();
    const bool pick = !column.KeyList().isEmpty();
    if (!pick && fixedNumberFormat(*field, rows)) {
        // Numbers in a fixed format: the texts of the largest and the smallest value.
        std::optional<std::size_t> maxRow, minRow;
        double max = 0, min = 0;
        for (std::size_t i = 0, n = rows.viewSize(); i < n; ++i) {
            const std::optional<double> value =
                numberAt(rows, rows.rowAt(i), field->RecordsetIndex());
            if (!value)
                continue;
            if (!maxRow || *value > max) {
                max = *value;
                maxRow = i;
            }
            if (!minRow || *value < min) {
                min = *value;
                minRow = i;
            }
        }
        double widest = 0;
        std::string text;
        for (const std::optional<std::size_t> &row : {maxRow, minRow}) {
            if (!row)
                continue;
            text.clear();
            field->appendText(text, rows.rowAt(*row), true);
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
        }
        return int(std::ceil(std::max(title, std::min(widest, cap) + kCellPadding)));
    }

    // One pass over the rows: the widest text by the sum of its characters' advances;
    // that row is measured again as a whole, which takes kerning into account.
    std::unordered_map<std::string, double> pickWidths;
    std::string text, widestText;
    double widest = 0;
    for (std::size_t i = 0, n = rows.viewSize(); i < n; ++i) {
        text.clear();
        double width = 0;
        if (pick) {
            field->appendText(text, rows.rowAt(i), false);
            if (text.empty())
                continue;
            auto found = pickWidths.find(text);
            if (found == pickWidths.end()) {
                const QString shown = column.PickText(QString::fromStdString(text));
                found = pickWidths.emplace(text, metrics.horizontalAdvance(shown)).first;
            }
            width = found->second;
        } else {
            field->appendText(text, rows.rowAt(i), true);
            width = textWidth(text);
        }
        if (width > widest) {
            widest = width;
            widestText.swap(text);
        }
    }
    if (!pick && !widestText.empty())
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(widestText)));
    const double cells = std::min(widest, cap) + kCellPadding;
    return int(std::ceil(std::max(title, cells)));
}

ColumnFitter::State &ColumnFitter::stateOf(const TColumnEh &column)
{
    auto found = m_states.find(&column);
    if (found == m_states.end())
        found = m_states.emplace(&column, State{column.Width(), -1, false}).first;
    return found->second;
}

void ColumnFitter::takeBase(const TColumnEh &column, State &state)
{
    if (!state.user && column.Width() != state.applied)
        state.base = column.Width();
}

int ColumnFitter::fittedWidth(const TColumnEh &column, const State &state) const
{
    return std::max(state.base, contentWidth(column));
}

void ColumnFitter::scheduleFit()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        &m_grid, [this] { guarded(&m_grid, [this] { applyPending(); }); }, Qt::QueuedConnection);
}

void ColumnFitter::applyPending()
{
    if (!m_pending)
        return;
    m_pending = false;
    fitAll();
}

void ColumnFitter::fitAll()
{
    prune();
    for (int i = 0; i < m_grid.ColumnCount(); ++i) {
        TColumnEh &column = *m_grid.Column(i);
        State &state = stateOf(column);
        takeBase(column, state);
        // Unbound and check-box columns (serial numbers, ticks) keep their widths.
        if (state.user || !column.Visible() || !column.Field() || column.Checkboxes())
            continue;
        column.setWidth(fittedWidth(column, state));
        state.applied = column.Width();
    }
}

void ColumnFitter::fitColumn(TColumnEh &column)
{
    State &state = stateOf(column);
    // Noted while the user's width still counts as theirs, so it never becomes the
    // minimum: the code's width stays that.
    takeBase(column, state);
    state.user = false;
    column.setWidth(fittedWidth(column, state));
    state.applied = column.Width();
}

void ColumnFitter::userResized(const TColumnEh &column)
{
    State &state = stateOf(column);
    takeBase(column, state);
    state.user = true;
}

bool ColumnFitter::isUserWidth(const TColumnEh &column) const
{
    const auto found = m_states.find(&column);
    return found != m_states.end() && found->second.user;
}

void ColumnFitter::setUserWidth(TColumnEh &column, int width)
{
    State &state = stateOf(column);
    takeBase(column, state);
    state.user = true;
    column.setWidth(width);
}

void ColumnFitter::prune()
{
    std::erase_if(m_states,
                  [this](const auto &entry) { return m_grid.IndexOfColumn(entry.first) < 0; });
}

} // namespace ym::ui
