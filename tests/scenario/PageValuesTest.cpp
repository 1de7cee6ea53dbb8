// What the pages give as data of what they show: the captioned values of the
// label grid, and what a page shows elsewhere (its list, its value edit, the
// curve points, the recall box), as the CLI prints it.

#include <gtest/gtest.h>

#include "pages/GridCmdPage.h"
#include "pages/ReadCmdPage.h"
#include "support/Rig.h"

namespace pel {
namespace {

const PageValue* Find(const std::vector<PageValue>& values, int id) {
  for (const PageValue& v : values)
    if (v.id == id) return &v;
  return nullptr;
}

std::vector<PageValue> Shown(test::Rig& bench) {
  return bench.dlg.Page(bench.dlg.run.CurrentPage)->Values(bench.dlg.Context());
}

TEST(PageValues, ReadCmdGivesItsPairsThenTheCurvePointsShown) {
  test::Rig bench;
  bench.ShowPage(page::kReadCmd);
  EXPECT_EQ(bench.Run(), 3);
  const std::vector<PageValue> values = Shown(bench);
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(values[0].id, 1007);
  EXPECT_EQ(values[0].name, "On/Off Start:");
  EXPECT_EQ(values[0].text, "On -- CMD Start");
  // The three points in use, in their order, without a caption; the fourth
  // is not in use and shows nothing, so it is no value.
  const std::vector<std::pair<int, std::string>> points = {
      {1211, "P1: 20% [1.00]"}, {1212, "P2: 50% [1.00]"}, {1020, "P3: 100% [-0.95]"}};
  const std::vector<PageValue> tail(values.end() - 3, values.end());
  for (size_t k = 0; k < points.size(); ++k) {
    EXPECT_EQ(tail[k].id, points[k].first);
    EXPECT_EQ(tail[k].name, "");
    EXPECT_EQ(tail[k].text, points[k].second);
  }
  EXPECT_EQ(Find(values, 1021), nullptr);
}

TEST(PageValues, ParameterPageShowsItsChoiceAndTheValueRead) {
  test::Rig bench;
  bench.ShowPage(page::kParameter);
  bench.sim.inverter().Set(sim::Bank::Holding, 42, 5010);  // Connect Fac High
  bench.SelectRow(id::kParamList, 11);
  bench.Check(id::kSecondOption, true);
  EXPECT_GE(bench.Run(), 0);
  const std::vector<PageValue> values = Shown(bench);
  const PageValue* choice = Find(values, LabelControl(1));
  const PageValue* value = Find(values, LabelControl(3));
  ASSERT_TRUE(choice && value);
  EXPECT_EQ(choice->name, "Set ID:");
  EXPECT_NE(choice->text.find("Connect Fac High"), std::string::npos) << choice->text;
  EXPECT_EQ(value->name, "Set value:");
  EXPECT_EQ(value->text, "50.10");
}

TEST(PageValues, GridCmdShowsPointsOnlyForTheCurveAndTheRecallBoxWhereItIs) {
  const struct {
    int row;
    bool points;  // the user PF curve
    bool recall;  // the command carries the recall byte
  } cases[] = {{6, true, true}, {0, false, true}, {35, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    test::Rig bench;
    bench.ShowPage(page::kGridCmd);
    bench.SelectRow(id::kGridCmdList, c.row);
    // Entered as data, as the CLI enters it; the page shows what was entered.
    auto* page = static_cast<GridCmdPage*>(bench.dlg.Page(page::kGridCmd));
    const GridCmdPage::Offer offer = page->Offered(bench.dlg.Context());
    EXPECT_EQ(offer.points, c.points);
    EXPECT_EQ(offer.recall, c.recall);
    GridCmdPage::Entry entry;
    if (c.points) entry.points = {"20", "0.9", "50", "0.95", "100", "1", "", ""};
    entry.value = "1";
    entry.recall = c.recall;
    page->Enter(bench.dlg.Context(), entry);
    const std::vector<PageValue> values = Shown(bench);

    const PageValue* command = Find(values, LabelControl(1));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->name, "Grid CMD:");
    EXPECT_EQ(command->text,
              bench.dlg.dlg.At(id::kGridCmdList)
                  .items[static_cast<size_t>(bench.dlg.dlg.Selection(id::kGridCmdList))]);
    const PageValue* value = Find(values, LabelControl(3));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, "1");

    const char* const shownPoints[] = {"20:0.9", "50:0.95", "100:1", ""};
    for (int point = 0; point < 4; ++point) {
      const PageValue* p = Find(values, LabelControl(9 + 2 * point));
      if (!c.points) {
        EXPECT_EQ(p, nullptr) << "point " << point + 1;
        continue;
      }
      ASSERT_TRUE(p) << "point " << point + 1;
      EXPECT_EQ(p->text, shownPoints[point]);
    }
    const PageValue* box = Find(values, id::kFirstOption);
    EXPECT_EQ(box != nullptr, c.recall);
    if (box) {
      EXPECT_FALSE(box->name.empty());
      EXPECT_EQ(box->text, "1");
    }
  }
}

TEST(PageValues, AValueWithoutACaptionInTheLanguageIsLeftOut) {
  test::Rig bench;
  bench.ShowPage(page::kDeviceInfo);
  const size_t before = Shown(bench).size();
  bench.texts.sTextV[page::kDeviceInfo][24].clear();  // the serial number's caption
  const std::vector<PageValue> values = Shown(bench);
  EXPECT_EQ(values.size() + 1, before);
  EXPECT_EQ(Find(values, LabelControl(25)), nullptr);
}

}  // namespace
}  // namespace pel
