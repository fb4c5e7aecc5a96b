// TADODataSet and TDataSource: cursor rules, locate, filter, sort, delete, fields and
// the notifications bound controls hear.

#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "testdata.h"

#include <QSignalSpy>

#include <stdexcept>

#include <gtest/gtest.h>

namespace ym::ui {
namespace {

using test::makeRecordSet;

// Each test gets its own closed data set; open() attaches fresh rows, which also activates it. The
// expectations below rely on the pattern of those rows: ID counts from 1, AMOUNT is ID times
// 1234.5, and CODE runs 0, 1, 2 and starts again, so ID equals RecNo until a sort, filter or
// delete changes the order.
struct DataSetTest : ::testing::Test
{
    TADODataSet ds;
    void open(int rows) { ds.setRecordset(makeRecordSet(rows)); }
};

TEST_F(DataSetTest, OpensOnTheFirstRecordAndClosesWithoutFields)
{
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_THROW(ds.Open(), EDatabaseError); // no record set
    // No Open() call follows: attaching a record set is enough to make the data set active and put
    // the cursor on record 1.
    open(5);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_TRUE(ds.IsEmpty());
    // Moving on a closed data set throws, unlike moving past the end of an open one, which just
    // leaves the cursor where it is.
    EXPECT_THROW(ds.Next(), EDatabaseError);
}

TEST_F(DataSetTest, CursorStaysOnARecordPastEitherEnd)
{
    open(3);
    // Last() raises Eof at once, although record 3 is still the current record and stays readable.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Prior();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.setRecNo(99); // out of range: stays
    EXPECT_EQ(ds.RecNo(), 1);
    ds.setRecNo(3);
    // The column is called ID; the lower-case lookup shows that field names are matched without
    // regard to case.
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 3);

    // The usual walk visits every record once, in both directions.
    int forward = 0, backward = 0;
    // With 3 rows the body runs at records 1, 2 and 3, and the Next() that finds no further record
    // raises Eof. Were Eof raised on merely arriving at record 3 by Next(), the loop would skip
    // the last row and count 2.
    for (ds.First(); !ds.Eof(); ds.Next())
        ++forward;
    for (ds.Last(); !ds.Bof(); ds.Prior())
        ++backward;
    EXPECT_EQ(forward, 3);
    EXPECT_EQ(backward, 3);
}

TEST_F(DataSetTest, EmptyDataSetIsBofAndEof)
{
    open(0);
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof() && ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    // An open but empty data set still has its fields. Reading one gives Null, while Delete(),
    // which needs a current record, throws.
    EXPECT_TRUE(ds.FieldByName("NAME")->IsNull());
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST_F(DataSetTest, FieldTypesFollowTheRecordSetAndTheBcdSwitch)
{
    open(1);
    struct Case
    {
        const char *field;
        TFieldType withBcd;
        TFieldType withoutBcd;
    };
    const Case cases[] = {
        {"ID", TFieldType::ftInteger, TFieldType::ftInteger},
        {"NAME", TFieldType::ftWideString, TFieldType::ftWideString},
        {"AMOUNT", TFieldType::ftBCD, TFieldType::ftFloat},
        {"RATE", TFieldType::ftBCD, TFieldType::ftFloat},
        {"DAY", TFieldType::ftDate, TFieldType::ftDate},
        {"FLAG", TFieldType::ftBoolean, TFieldType::ftBoolean},
        {"CODE", TFieldType::ftSmallint, TFieldType::ftSmallint},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ds.FieldByName(c.field)->DataType(), c.withBcd) << c.field;
    TADODataSet floats;
    // The switch is set before the record set is attached, so the fields are created with it
    // already off.
    floats.setEnableBCD(false);
    floats.setRecordset(makeRecordSet(1));
    for (const Case &c : cases)
        EXPECT_EQ(floats.FieldByName(c.field)->DataType(), c.withoutBcd) << c.field;
    // The switch changes the value as well as the declared type: the Variant holds a double here.
    // 1234.5 has an exact binary form.
    EXPECT_EQ(floats.FieldByName("AMOUNT")->Value().type(), Variant::Type::Double);
    EXPECT_DOUBLE_EQ(floats.FieldByName("AMOUNT")->AsFloat(), 1234.5);
}

TEST_F(DataSetTest, HiddenColumnHasADefinitionButNoField)
{
    open(2);
    const TFieldDef *def = ds.FindFieldDef("secret");
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->Attributes & faHiddenCol);
    // The two lookups differ on a miss: FindField returns null, FieldByName throws. Code that may
    // meet a hidden column has to use the first.
    EXPECT_EQ(ds.FindField("SECRET"), nullptr);
    EXPECT_THROW(ds.FieldByName("SECRET"), EDatabaseError);
    EXPECT_EQ(ds.FieldCount(), 7);
    // Seven visible columns plus the hidden one: definitions and fields therefore cannot be paired
    // by index in general.
    EXPECT_EQ(ds.FieldDefs().size(), 8u);
    // Still there in the record set behind the data set.
    EXPECT_EQ(ds.Recordset()->value("SECRET").toString(), "k0");
}

TEST_F(DataSetTest, BcdFieldsKeepFourDecimals)
{
    open(1);
    const TField *rate = ds.FieldByName("RATE"); // stored 0.123456
    // Decimal takes the unscaled number and its places, so {1235, 4} is 0.1235. The stored
    // 0.123456 is rounded, since cutting it off would give 1234.
    EXPECT_EQ(rate->Value().decimal(), (Decimal{1235, 4}));
    EXPECT_EQ(rate->AsString(), "0.1235");
    // Four places are a limit, not padding: the plain text is "1234.5" and not "1234.5000".
    EXPECT_EQ(ds.FieldByName("AMOUNT")->AsString(), "1234.5");
}

TEST_F(DataSetTest, TextsWithAndWithoutDisplayFormat)
{
    open(8);
    ds.setRecNo(2);
    TField *amount = ds.FieldByName("AMOUNT");
    EXPECT_EQ(amount->DisplayText(), "2469");
    amount->setDisplayFormat("#,##0.0000");
    EXPECT_EQ(amount->DisplayText(), "2,469.0000");
    EXPECT_EQ(amount->AsString(), "2469"); // plain text keeps no format
    EXPECT_EQ(ds.FieldByName("DAY")->AsString(), "2023-01-02");
    ds.FieldByName("DAY")->setDisplayFormat("yyyy/mm/dd");
    EXPECT_EQ(ds.FieldByName("DAY")->DisplayText(), "2023/01/02");
    EXPECT_EQ(ds.FieldByName("FLAG")->AsString(), "True");
    EXPECT_EQ(ds.FieldByName("CODE")->AsString(), "1");
    // Row 7 is the one whose NAME is Null in these rows; a Null shows as an empty text.
    ds.setRecNo(7);
    EXPECT_TRUE(ds.FieldByName("NAME")->IsNull());
    EXPECT_EQ(ds.FieldByName("NAME")->DisplayText(), "");
}

TEST_F(DataSetTest, LocateByOneOrSeveralFields)
{
    open(20);
    struct Case
    {
        const char *name;
        QString fields;
        Variant values;
        unsigned options;
        int recNo; // 0: not found
    };
    // The numbers follow from the row pattern: Decimal{37035, 1} is 3703.5, three times 1234.5,
    // hence record 3. Names and secrets count from 0, so "name4" is in record 5 and "k11" in
    // record 12. ID 9 goes with CODE 2, which makes the pair (9, 1) miss.
    const Case cases[] = {
        {"one field", "ID", Variant(5), 0, 5},
        {"number by value", "AMOUNT", Variant(Decimal{37035, 1}), 0, 3},
        {"integer finds a decimal", "AMOUNT", Variant(2469), 0, 2},
        {"text exact", "NAME", Variant("name4"), 0, 5},
        {"text case differs", "NAME", Variant("NAME4"), 0, 0},
        {"case-insensitive", "NAME", Variant("NAME4"), loCaseInsensitive, 5},
        {"Null matches Null", "NAME", Variant(), 0, 7},
        {"two fields", "ID;CODE", Variant(VariantArray{Variant(9), Variant(2)}), 0, 9},
        {"two fields, one wrong", "ID;CODE", Variant(VariantArray{Variant(9), Variant(1)}), 0, 0},
        {"array of the wrong length", "ID;CODE", Variant(VariantArray{Variant(9)}), 0, 0},
        {"scalar for two fields", "ID;CODE", Variant(9), 0, 0},
        {"hidden field", "SECRET", Variant("k11"), 0, 12},
    };
    for (const Case &c : cases) {
        // Starting on the last record proves two things: the search is not limited to rows after
        // the cursor, and a miss leaves the cursor where it was, at 20.
        ds.setRecNo(20);
        const bool found = ds.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.recNo != 0) << c.name;
        EXPECT_EQ(ds.RecNo(), c.recNo ? c.recNo : 20) << c.name;
    }
    // An unknown field name throws, whereas values that do not match the number of fields only
    // count as not found.
    EXPECT_THROW(ds.Locate("NOPE", Variant(1)), EDatabaseError);
}

TEST_F(DataSetTest, FilterAndSortAreTheRecordSets)
{
    open(10);
    // Setting the text alone hides nothing; it takes effect with setFiltered(true), which then
    // keeps IDs 2, 5 and 8.
    ds.setFilter("CODE = 1");
    EXPECT_EQ(ds.RecordCount(), 10); // not filtered yet
    ds.setFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(QString::fromStdString(ds.Recordset()->filter()), "CODE = 1");
    // A bad criteria text changes nothing.
    EXPECT_THROW(ds.setFilter("CODE = = 1"), ado::FilterError);
    EXPECT_EQ(ds.Filter(), "CODE = 1");
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.setRecNo(2); // ID 5
    // The visible order turns from 2, 5, 8 into 8, 5, 2. ID 5 is in the middle both times, so the
    // check that follows First() is the one that proves the new order.
    ds.setSort("ID DESC");
    EXPECT_EQ(ds.Sort(), "ID DESC");
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5); // the cursor stays on its record
    ds.First();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 8);
    // A refused sort leaves the earlier one in force, just as a refused filter text does.
    EXPECT_THROW(ds.setSort("ID SIDEWAYS"), ado::SortError);
    EXPECT_EQ(ds.Sort(), "ID DESC");

    ds.setFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 10);
}

TEST_F(DataSetTest, BookmarksSurviveSortAndFilter)
{
    open(10);
    ds.setRecNo(4);
    const TBookmark mark = ds.GetBookmark();
    ds.setSort("ID DESC");
    ds.First();
    ds.GotoBookmark(mark);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
    // In descending order of 10 rows ID 4 comes after 10, 9, 8, 7, 6 and 5, so it is record 7. The
    // bookmark names the row and not its position.
    EXPECT_EQ(ds.RecNo(), 7);
    ds.setFilter("ID > 5");
    ds.setFiltered(true);
    // The filter hides ID 4, and a bookmark to a hidden row is not valid. Ask BookmarkValid first,
    // as GotoBookmark throws.
    EXPECT_FALSE(ds.BookmarkValid(mark));
    EXPECT_THROW(ds.GotoBookmark(mark), EDatabaseError);
}

TEST_F(DataSetTest, DeleteMovesToTheNextOrTheNewLast)
{
    open(3);
    ds.setRecNo(2);
    // Of IDs 1, 2, 3 this removes 2 and the cursor lands on 3. Deleting 3 leaves no next record,
    // so the cursor falls back to ID 1.
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
    // Landing on the single remaining record raises neither flag; they turn true once the last
    // record is gone.
    EXPECT_FALSE(ds.Bof() || ds.Eof());
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof() && ds.Eof());

    TADODataSet readOnly;
    // The clone is made read-only by its argument. The error comes from the record set layer, and
    // the row count shows nothing was removed before it was thrown.
    readOnly.setRecordset(makeRecordSet(2)->clone(true));
    EXPECT_THROW(readOnly.Delete(), ado::ReadOnlyError);
    EXPECT_EQ(readOnly.RecordCount(), 2);
}

TEST_F(DataSetTest, DeleteRowsTellsBoundControlsOnce)
{
    open(5);
    ds.setRecNo(2);
    int changes = 0;
    QObject::connect(&ds, &TADODataSet::dataSetChanged, [&] { ++changes; });
    const ado::Bookmark second = ds.Recordset()->bookmark();
    // Bookmarks of neighbouring rows are consecutive in this record set, so the list names IDs 2,
    // 3 and 5. IDs 1 and 4 remain, and the cursor moves from 2 to 4.
    ds.DeleteRows({second, second + 1, second + 3});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4); // the next record that is left
    // An empty list removes nothing and sends no notification.
    ds.DeleteRows({});
    EXPECT_EQ(changes, 1);
}

TEST_F(DataSetTest, DisabledControlsHearOnceAtTheEnd)
{
    open(10);
    TDataSource source;
    source.setDataSet(&ds);
    QSignalSpy changed(&source, &TDataSource::dataSetChanged);
    QSignalSpy scrolled(&source, &TDataSource::scrolled);
    int afterScroll = 0;
    ds.AfterScroll = [&](TADODataSet &) { ++afterScroll; };

    ds.DisableControls();
    ds.DisableControls(); // nested
    for (ds.First(); !ds.Eof(); ds.Next()) {
    }
    ds.setSort("ID DESC");
    ds.EnableControls();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(scrolled.count(), 0);
    // Disabling is counted, so two calls need two releases. The held-back scrolls and the sort
    // come out together as one dataSetChanged, with no scrolled signal.
    ds.EnableControls();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(scrolled.count(), 0);
    EXPECT_EQ(afterScroll, 10); // the data set's own event is not held back
    ds.EnableControls();        // one too many: nothing
    EXPECT_EQ(changed.count(), 1);

    // The walk ended on ID 10, which the descending sort made the first record, so Next() has a
    // row to move to.
    ds.Next();
    EXPECT_EQ(scrolled.count(), 1);
}

TEST_F(DataSetTest, ControlsDisabledScopeReleasesOnEveryWayOut)
{
    open(3);
    try {
        // The scope object enables the controls in its destructor, which also runs when the
        // exception unwinds the block.
        const ControlsDisabledScope disabled(&ds);
        EXPECT_TRUE(ds.ControlsDisabled());
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(ds.ControlsDisabled());

    // A null data set, and one deleted while the scope lives, are left alone.
    {
        const ControlsDisabledScope none(nullptr);
    }
    auto *gone = new TADODataSet;
    {
        const ControlsDisabledScope disabled(gone);
        EXPECT_TRUE(gone->ControlsDisabled());
        // The scope's destructor runs at the closing brace, after this delete, so it has to notice
        // that its data set is gone.
        delete gone;
    }
}

TEST_F(DataSetTest, OneChangedValueTellsItsRow)
{
    open(5);
    TDataSource source;
    source.setDataSet(&ds);
    QSignalSpy record(&source, &TDataSource::recordChanged);
    QSignalSpy changed(&source, &TDataSource::dataSetChanged);
    ds.setRecNo(4);
    ds.FieldByName("NAME")->setValue(Variant("renamed"));
    ASSERT_EQ(record.count(), 1);
    // The signal carries a row index from 0, while RecNo counts from 1: record 4 is reported as 3.
    EXPECT_EQ(record.at(0).at(0).value<std::size_t>(), 3u);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "renamed");
}

TEST_F(DataSetTest, ActiveRecordScopeReadsThePaintedRowWithoutMoving)
{
    open(5);
    ds.setRecNo(2);
    {
        // The scope takes an index from 0, so 3 is record 4. Fields read that row until the scope
        // ends, and then the earlier record is current again.
        TADODataSet::ActiveRecordScope scope(ds, 3);
        EXPECT_EQ(ds.RecNo(), 4);
        EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
    }
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
}

TEST_F(DataSetTest, DataSourceFollowsExchangeAndDestruction)
{
    TDataSource source;
    QSignalSpy exchanged(&source, &TDataSource::dataSetExchanged);
    int stateChanges = 0;
    source.OnStateChange = [&](TDataSource &) { ++stateChanges; };
    {
        TADODataSet temporary;
        source.setDataSet(&temporary);
        temporary.setRecordset(makeRecordSet(1));
        EXPECT_EQ(source.DataSet(), &temporary);
    }
    EXPECT_EQ(source.DataSet(), nullptr);
    // One exchange for attaching the data set and one for its destruction, which also resets the
    // source's pointer to null.
    EXPECT_EQ(exchanged.count(), 2);
    EXPECT_GE(stateChanges, 2);
}

} // namespace
} // namespace ym::ui
