// Toolkit-free rules of the result grid: shading, number alignment, hint dates, layout keys.
#include "view/ColumnLayout.h"
#include "view/DarkenColor.h"
#include "view/GridColumns.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

using namespace quorvia;

// The 100 and 150 cases show that the amount removed is that percent of each component, so 100
// takes every component to 0 and anything higher is held there.
TEST(DarkenColor, RoundsHalvesUpPerComponent) {
    struct Case {
        RgbColor in;
        int percent;
        RgbColor out;
    };
    const Case cases[] = {
        {{255, 255, 255}, 7, {237, 237, 237}}, // 255*7 = 1785 -> 18 (17.85)
        {{255, 255, 255}, 3, {247, 247, 247}}, // 7.65 -> 8
        {{10, 50, 0}, 5, {9, 47, 0}},          // 0.5 rounds up to 1; 2.5 -> 3
        {{200, 100, 1}, 0, {200, 100, 1}},     {{200, 100, 1}, 100, {0, 0, 0}},
        {{200, 100, 1}, 150, {0, 0, 0}}, // out of range: clamped, never wraps
    };
    for (const auto& c : cases)
        EXPECT_EQ(DarkenColor(c.in, c.percent), c.out) << c.percent;
}

// A light base is darkened just as DarkenColor does it. A dark base moves toward white by twice
// the percent, as the data shows: 7 gives 14 % and 3 gives 6 %.
TEST(ShadeColor, DarkensALightBaseAsBeforeAndLightensADarkOne) {
    struct Case {
        RgbColor base;
        int percent;
        RgbColor shade;
    };
    // 240*7/100 = 16.8 rounds to 17 and 230*7/100 = 16.1 rounds to 16, giving 223 and 214. On the
    // dark base, (255-30)*0.14 = 31.5 rounds to 32, giving 62. At 3 %, 225*0.06 = 13.5 rounds to
    // 14, giving 44.
    const Case cases[] = {
        {{255, 255, 255}, 7, {237, 237, 237}}, // a light palette keeps its shades
        {{255, 255, 255}, 3, {247, 247, 247}}, {{240, 240, 230}, 7, {223, 223, 214}},
        {{30, 32, 35}, 7, {62, 63, 66}}, // a dark one: 14% of the way to white
        {{30, 32, 35}, 3, {44, 45, 48}},       {{0, 0, 0}, 100, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShadeColor(c.base, c.percent), c.shade) << int(c.base.red) << " " << c.percent;
        // Either way the shade stands apart from its base.
        EXPECT_NE(ShadeColor(c.base, c.percent), c.base);
    }
    // Pure blue at 200 counts as dark, while a mid grey of 160 does not.
    EXPECT_TRUE(IsDarkColor({30, 32, 35}));
    EXPECT_TRUE(IsDarkColor({0, 0, 200}));
    EXPECT_FALSE(IsDarkColor({255, 255, 255}));
    EXPECT_FALSE(IsDarkColor({160, 160, 160}));
}

TEST(GridColumns, TenColumnsInTheirOrderWithWidthFields) {
    const auto& columns = GridColumns();
    ASSERT_EQ(columns.size(), 10u);
    EXPECT_EQ(columns[0].field, "Keyword");
    EXPECT_EQ(columns[5].caption, "Change");
    EXPECT_EQ(GridColumnIndex("URL"), 1);
    EXPECT_EQ(GridColumnIndex("SENAME"), -1);
    // Only the position and page numbers have width fields, and the lookup ignores case.
    // ChangePage has none even though it is a number column.
    EXPECT_EQ(WidthFieldName("Position"), "TextPositionMax");
    EXPECT_EQ(WidthFieldName("changeposition"), "TextChangePositionMax");
    EXPECT_EQ(WidthFieldName("ChangePage"), std::nullopt);
    EXPECT_EQ(WidthFieldName("url"), std::nullopt);
    EXPECT_TRUE(IsNumberColumn("ChangePage"));
    EXPECT_FALSE(IsNumberColumn("Keyword"));
    // 7 and 123 in a column whose widest text is 30 px wide end at the same x.
    EXPECT_EQ(NumberTextOffset(30, 10) + 10, NumberTextOffset(30, 30) + 30);
    // The offset is 16 plus the room left beside the widest text, so a 30 px text starts at 16 and
    // a 10 px one at 36.
    EXPECT_EQ(NumberTextOffset(30, 30), 16);
}

// Current-check columns and the text columns read DT, the Last and Change columns read DTLast, and
// the Best columns read DTBest.
TEST(HoverHint, DateFieldPerColumn) {
    const std::pair<const char*, const char*> cases[] = {
        {"Keyword", "DT"},
        {"url", "DT"},
        {"Page", "DT"},
        {"Position", "DT"},
        {"LastPosition", "DTLast"},
        {"ChangePosition", "DTLast"},
        {"ChangePage", "DTLast"},
        {"LastPage", "DTLast"},
        {"BestPosition", "DTBest"},
        {"BestPage", "DTBest"},
    };
    for (auto [column, date] : cases)
        EXPECT_EQ(HintDateField(column), date) << column;
}

TEST(HoverHint, CheckedOnInTheShortDateFormat) {
    // No date gives an empty hint rather than the label on its own.
    EXPECT_EQ(HintText(std::nullopt), "");
    const std::string expected =
        "Checked on: " +
        QLocale::system().toString(QDate(2026, 3, 4), QLocale::ShortFormat).toStdString();
    EXPECT_EQ(HintText(Date(2026, 3, 4)), expected);
}

TEST(ColumnLayout, KeyAndSevenNumbers) {
    EXPECT_EQ(ColumnLayoutKey("url"), "ResDBGridEh.url");
    ColumnLayoutEntry entry;
    entry.place = 3;
    entry.width = 64;
    entry.shown = false;
    // The fields run place, width and a zero, then shown as 1 or 0 (here 0), then 0, 7 and 0.
    EXPECT_EQ(FormatColumnLayout(entry), "3,64,0,0,0,7,0");
}

TEST(ColumnLayout, ReadsPlaceAndWidthOnlyWhenReadable) {
    struct Case {
        const char* value;
        std::optional<int> place, width;
    };
    // Each part is read on its own. A bad place keeps the width, spaces around numbers are
    // dropped, a negative place is accepted, and a width too large for an int stays unread.
    const Case cases[] = {
        {"1,200,0,1,0,7,0", 1, 200},    {"2,150", 2, 150},
        {"x,150,0", std::nullopt, 150}, {"4,wide,0", 4, std::nullopt},
        {"5", 5, std::nullopt},         {"", std::nullopt, std::nullopt},
        {" 6 , 70 ,0", 6, 70},          {"-1,99999999999", -1, std::nullopt},
    };
    for (const auto& c : cases) {
        const StoredColumnLayout stored = ParseColumnLayout(c.value);
        EXPECT_EQ(stored.place, c.place) << c.value;
        EXPECT_EQ(stored.width, c.width) << c.value;
    }
}

TEST(ColumnLayout, OrderFromWantedPlaces) {
    struct Case {
        std::vector<int> wanted;
        std::vector<int> order;
    };
    // wanted[i] is the place asked for column i, and order[p] is the column shown at place p. So
    // {2,0,1} puts column 1 at place 0, column 2 at place 1 and column 0 at place 2.
    const Case cases[] = {
        {{1, 0, 2, 3}, {1, 0, 2, 3}},  // url before Keyword
        {{0, 1, 2, 3}, {0, 1, 2, 3}},  // unchanged
        {{3, 2, 1, 0}, {3, 2, 1, 0}},  // reversed
        {{0, 9, 2, -1}, {0, 1, 2, 3}}, // places outside the columns move nothing
        {{2, 0, 1}, {1, 2, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrderByWantedPlaces(c.wanted), c.order);
}
