// What the view repaints when the model changes: only a value whose text
// changed, never one that a page hides and shows again with the same text
// (which pages do so that a value repaints over the pattern), and the
// pattern only where something changed; and nothing is laid out again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <functional>
#include <map>

#include "Artwork.h"
#include "DialogSurface.h"

namespace pel::test {
namespace {

// Counts the paints of each watched widget, and the requests to lay out
// their children that they receive.
class PaintCounter : public QObject {
 public:
  void Watch(QWidget* w) {
    w->installEventFilter(this);
    counts[w] = 0;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts[watched];
    if (event->type() == QEvent::LayoutRequest) ++layouts;
    return false;
  }
  void Reset() {
    for (auto& [w, n] : counts) n = 0;
    layouts = 0;
  }
  std::map<QObject*, int> counts;
  int layouts = 0;
};

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(DialogSurfaceRepaint, OnlyWhatChangedIsPainted) {
  // Three values side by side, apart, and a caption.
  const ControlTemplate templates[] = {
      {1, ControlKind::Label, 10, 10, 60, 8, true},
      {2, ControlKind::LabelRight, 10, 30, 60, 8, true},
      {3, ControlKind::Label, 10, 50, 60, 8, true},
      {4, ControlKind::GroupBox, 100, 10, 80, 50, true},
  };
  Dialog model(200, 80, {"DejaVu Sans", 8}, templates);
  for (int id : {1, 2, 3}) model.SetText(id, "100 W");
  model.SetText(4, "Caption");
  DialogSurface surface(model);
  surface.SetBackground(BackgroundTile(), Qt::darkBlue);
  surface.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
  PaintCounter paints;
  for (int id : {1, 2, 3, 4}) paints.Watch(surface.Widget(id));
  paints.Watch(&surface);
  Settle();

  const struct {
    const char* name;
    std::function<void()> change;
    int painted;  // the one control painted again; 0 for none
  } cases[] = {
      {"the same text again", [&] { model.SetText(1, "100 W"); }, 0},
      {"hidden and shown again with the same text",
       [&] {
         model.SetVisible(2, false);
         model.SetVisible(2, true);
       },
       0},
      {"a caption hidden and shown again",
       [&] {
         model.SetVisible(4, false);
         model.SetVisible(4, true);
       },
       0},
      {"a new text", [&] { model.SetText(3, "101 W"); }, 3},
      {"a new text, then hidden and shown again",
       [&] {
         model.SetText(1, "102 W");
         model.SetVisible(1, false);
         model.SetVisible(1, true);
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    paints.Reset();
    c.change();
    Settle();
    for (int id : {1, 2, 3, 4}) {
      const bool painted = paints.counts[surface.Widget(id)] > 0;
      EXPECT_EQ(painted, id == c.painted) << "control " << id;
    }
    // The pattern beneath is painted only under what was painted again.
    EXPECT_EQ(paints.counts[&surface] > 0, c.painted != 0);
    // The controls keep their places: nothing asks the surface to lay them out.
    EXPECT_EQ(paints.layouts, 0);
    for (int id : {1, 2, 3, 4}) EXPECT_TRUE(surface.Widget(id)->isVisible()) << id;
  }
  EXPECT_EQ(surface.Widget(1)->property("text").toString(), "102 W");
  EXPECT_EQ(surface.Widget(3)->property("text").toString(), "101 W");

  // A hide that nothing undoes takes effect once the turn is over, and a
  // later show brings the control back.
  model.SetVisible(2, false);
  Settle();
  EXPECT_FALSE(surface.Widget(2)->isVisible());
  model.SetVisible(2, true);
  Settle();
  EXPECT_TRUE(surface.Widget(2)->isVisible());
}

// A text two lines high reaches down only to a caption that the row below
// shows, so that neither repaints with the other's changes; with the row free
// it has its two lines again.
TEST(DialogSurfaceRepaint, ATallTextStopsAboveAShownRowBelow) {
  const ControlTemplate templates[] = {
      {1, ControlKind::Label, 10, 10, 60, 16, true},
      {2, ControlKind::Label, 10, 22, 60, 8, true},
  };
  Dialog model(100, 40, {"DejaVu Sans", 8}, templates);
  model.SetText(1, "100 W");
  model.SetText(2, "Caption:");
  DialogSurface surface(model);
  surface.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
  const DialogUnits& u = surface.Units();
  QWidget* tall = surface.Widget(1);
  EXPECT_EQ(tall->geometry(), u.Rect(10, 10, 60, 12));
  PaintCounter paints;
  paints.Watch(surface.Widget(2));
  Settle();
  paints.Reset();
  model.SetText(1, "101 W");
  Settle();
  EXPECT_EQ(paints.counts[surface.Widget(2)], 0) << "the caption below was painted again";

  const struct {
    const char* name;
    std::function<void()> change;
    int height;
  } steps[] = {
      {"the row emptied", [&] { model.SetText(2, ""); }, 16},
      {"the row filled again", [&] { model.SetText(2, "Caption:"); }, 12},
      {"the row hidden", [&] { model.SetVisible(2, false); }, 16},
      {"the row shown again", [&] { model.SetVisible(2, true); }, 12},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    Settle();
    EXPECT_EQ(tall->geometry(), u.Rect(10, 10, 60, step.height));
  }
}

}  // namespace
}  // namespace pel::test
