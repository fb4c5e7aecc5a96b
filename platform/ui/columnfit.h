#pragma once

// Column widths fitted to what the grid shows. After each load of the grid's data
// set every visible bound column becomes as wide as its title and its widest cell
// text among the loaded rows, measured with the grid's font and capped at
// MaxFitChars digits, so that an amount is never cut. The width the code gave the
// column (a column specification's) stays its minimum. A width the user dragged
// wins over the fitting until the user double-clicks the column's title divider,
// which fits the column again and hands it back to the automatic fitting.
//
// Each column is measured in one pass over the loaded rows, reading the record
// set's typed cells through the field's display format (code columns through their
// pick list, each distinct code measured once; numbers in a fixed format by the
// texts of their largest and smallest value); nothing is measured while painting.

#include <ymplatform_export.h>

#include <QFont>

#include <string>
#include <unordered_map>

namespace ym::ui {

class TColumnEh;
class TDBGridEh;

class YMPLATFORM_EXPORT ColumnFitter final
{
public:
    static constexpr int MaxFitChars = 40;

    explicit ColumnFitter(TDBGridEh &grid);

    // The width the column's title and loaded cells need, capped; 0 for a column
    // whose content the grid does not know (unbound or check-box columns).
    int contentWidth(const TColumnEh &column) const;

    // After a load: fits every column whose width the user has not set, once the
    // loading code has finished (display formats are set after the rows come), at
    // the latest before the next paint or report.
    void scheduleFit();
    // Runs a scheduled fitting now.
    void applyPending();
    // Fits every column whose width the user has not set.
    void fitAll();
    // The divider's double click: fits the column and forgets the user's width.
    void fitColumn(TColumnEh &column);
    // The user dragged the column's divider: its width now wins.
    void userResized(const TColumnEh &column);
    bool isUserWidth(const TColumnEh &column) const;
    // Sets a width the user chose earlier (a restored layout); it wins like a drag.
    void setUserWidth(TColumnEh &column, int width);
    // Forgets the columns the grid no longer has.
    void prune();

private:
    struct State
    {
        int base = 0;     // the width the code set: the minimum
        int applied = -1; // the width the fitting set last
        bool user = false;
    };
    State &stateOf(const TColumnEh &column);
    // Notes a width set by the code since the last fitting as the new minimum.
    void takeBase(const TColumnEh &column, State &state);
    int fittedWidth(const TColumnEh &column, const State &state) const;
    double textWidth(const std::string &utf8) const;

    TDBGridEh &m_grid;
    bool m_pending = false;
    std::unordered_map<const TColumnEh *, State> m_states;
    // Advances of the characters measured so far, for the grid's font.
    mutable std::unordered_map<char32_t, double> m_advances;
    mutable QFont m_advanceFont;
};

} // namespace ym::ui
