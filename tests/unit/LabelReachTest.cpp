#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ui/LabelReach.h"

namespace pel {
namespace {

using K = ControlKind;

// A text two lines high at (10, 20), and what may lie near it.
TEST(LabelReach, OnlyAShownControlBelowTheFirstLineCutsTheHeight) {
  const std::vector<ControlTemplate> around = {
      {1, K::Label, 10, 30, 60, 8, true},  // the row below, inside the box
      {2, K::Label, 50, 20, 40, 8, true},  // beside the first line
      {3, K::Edit, 10, 34, 30, 14, true},  // lower still, inside the box
      {4, K::Label, 10, 40, 60, 8, true},  // below the box
      {5, K::Label, 10, 24, 60, 8, true},  // within the first line
  };
  const struct {
    const char* name;
    std::set<int> shown;  // ids of the controls that show something
    int height;
  } cases[] = {
      {"nothing shown near it", {}, 16},
      {"the row below shown", {1}, 10},
      {"a control beside the first line", {2}, 16},
      {"a lower control alone", {3}, 14},
      {"the row below and a lower control: the nearer", {1, 3}, 10},
      {"below the box", {4}, 16},
      {"a control on the first line", {5}, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Control> controls(1);
    controls[0].tpl = {100, K::Label, 10, 20, 60, 16, true};
    for (const ControlTemplate& t : around) controls.emplace_back().tpl = t;
    const int height =
        LabelReach(controls, 0, [&](size_t j) { return c.shown.count(controls[j].tpl.id) > 0; });
    EXPECT_EQ(height, c.height);
  }
}

// Controls before the text lie beneath it and cut nothing.
TEST(LabelReach, AnEarlierControlCutsNothing) {
  std::vector<Control> controls(2);
  controls[0].tpl = {1, K::Label, 10, 30, 60, 8, true};
  controls[1].tpl = {2, K::Label, 10, 20, 60, 16, true};
  EXPECT_EQ(LabelReach(controls, 1, [](size_t) { return true; }), 16);
}

// A value spanning two columns stops short of a caption shown beside it, and
// only of one to its right on its first line.
TEST(LabelSpan, OnlyAShownControlBesideTheFirstLineCutsTheWidth) {
  const std::vector<ControlTemplate> around = {
      {1, K::Label, 50, 20, 40, 8, true},  // the second column's caption, beside the first line
      {2, K::Label, 10, 30, 60, 8, true},  // the row below
      {3, K::Edit, 64, 17, 30, 14, true},  // an edit reaching into the first line, further right
      {4, K::Label, 10, 20, 20, 8, true},  // at the same x: not beside, beneath
  };
  const struct {
    const char* name;
    std::set<int> shown;
    int width;
  } cases[] = {
      {"nothing shown near it", {}, 60},
      {"the caption beside it", {1}, 50 - 10 - kStaticGap},
      {"the caption and a control further right: the nearer", {1, 3}, 50 - 10 - kStaticGap},
      {"a control further right alone", {3}, 64 - 10 - kStaticGap},
      {"the row below", {2}, 60},
      {"a control at its own x", {4}, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Control> controls(1);
    controls[0].tpl = {100, K::Label, 10, 20, 60, 16, true};
    for (const ControlTemplate& t : around) controls.emplace_back().tpl = t;
    EXPECT_EQ(
        LabelSpan(controls, 0, [&](size_t j) { return c.shown.count(controls[j].tpl.id) > 0; }),
        c.width);
  }
}

}  // namespace
}  // namespace pel
