// The record form as it lies on the screen, in both modes and the four
// languages: no control over another or over the edge of its box, no hole
// where the VDE-AR-N 4105 form hides the CEI 0-21 rows, every caption whole,
// and a picture of each under the build directory for a person to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "FormWindow.h"
#include "WindowFixture.h"
#include "gridform/FormTemplate.h"
#include "ui/LabelReach.h"

namespace pel::test {
namespace {

struct Placed {
  int id;
  ControlKind kind;
  QRect rect;
};

// The headings, and "6kW System" on the reactive-power heading's line,
// stand above their box's frame, which the style draws below its top edge.
bool OnHeadingLine(int id) {
  return (id >= 5001 && id <= 5005) || id == formid::kSixKw;
}

// What the form shows now, each at the place its widget takes.
std::vector<Placed> Shown(FormWindow* form) {
  std::vector<Placed> shown;
  for (const Control& c : form->Form().dlg.Controls()) {
    QWidget* w = form->Surface()->Widget(c.tpl.id);
    if (!w || w->isHidden()) continue;
    if (IsStaticText(c.tpl.kind) && c.text.empty()) continue;  // shows nothing
    shown.push_back({c.tpl.id, c.tpl.kind, w->geometry()});
  }
  return shown;
}

// Where the chart is drawn: below static 3007, as CurveChart places it.
QRect ChartRect(FormWindow* form) {
  const QRect anchor = form->Surface()->Widget(formid::kChartPlace)->geometry();
  return {anchor.left(), anchor.bottom() + 1 + 10, 459, 180};
}

// The tallest band across `box` that no row inside it covers, from the box's
// top to its bottom; `bandTop` gets where it starts.
int WidestGap(const QRect& box, std::vector<QRect> rows, int& bandTop) {
  std::sort(rows.begin(), rows.end(),
            [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  int covered = box.top();  // the frame's own line
  int widest = 0;
  bandTop = box.top();
  for (const QRect& r : rows) {
    if (r.top() - covered > widest) {
      widest = r.top() - covered;
      bandTop = covered;
    }
    covered = std::max(covered, r.bottom() + 1);
  }
  if (box.bottom() - covered > widest) {
    widest = box.bottom() - covered;
    bandTop = covered;
  }
  return widest;
}

// The width a control's own text needs, or 0 for a control without one.
int TextNeeds(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w))
    return label->wordWrap() ? 0 : label->fontMetrics().horizontalAdvance(label->text());
  if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w) ||
      qobject_cast<QPushButton*>(w))
    return w->sizeHint().width();
  return 0;
}

TEST(FormLayout, NoOverlapNoGapAndWholeCaptionsInBothModesAndEveryLanguage) {
  QTemporaryDir dir;
  const QStringList missing = CopyShippedLanguageFiles(dir.path());
  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
  const struct {
    int command;
    const char* name;
    const char* file;
  } languages[] = {{cmd::kEnglish, "en", "Pel_Language_English.ini"},
                   {cmd::kGerman, "de", "Pel_Language_German.ini"},
                   {cmd::kItalian, "it", "Pel_Language_Italian.ini"},
                   {cmd::kChinese, "zh", "Pel_Language_SimpleChinese.ini"}};
  const struct {
    int command;
    const char* name;
  } modes[] = {{cmd::kFormVde, "vde"}, {cmd::kFormCei, "cei"}};
  Window w(dir.path());
  for (const auto& language : languages) {
    if (language.command != cmd::kEnglish && missing.contains(QString::fromLatin1(language.file)))
      continue;
    w.command(language.command);
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(language.name) + " " + mode.name);
      w.ui().messages.clear();
      w.command(mode.command);
      auto* form = qobject_cast<FormWindow*>(w.ui().LastDialog());
      ASSERT_NE(form, nullptr);
      QApplication::processEvents();
      const DialogUnits& units = form->Surface()->Units();
      const std::vector<Placed> shown = Shown(form);

      std::vector<Placed> boxes;
      for (const Placed& p : shown)
        if (p.kind == ControlKind::GroupBox) boxes.push_back(p);
      ASSERT_EQ(boxes.size(), mode.command == cmd::kFormCei ? 5u : 4u);

      for (size_t i = 0; i < shown.size(); ++i) {
        const Placed& a = shown[i];
        if (a.kind == ControlKind::GroupBox) continue;
        for (size_t j = i + 1; j < shown.size(); ++j) {
          const Placed& b = shown[j];
          if (b.kind == ControlKind::GroupBox) continue;
          EXPECT_FALSE(a.rect.intersects(b.rect))
              << a.id << " and " << b.id << " overlap by " << (a.rect & b.rect).height() << " px";
        }
        // Inside a box or clear of it; a heading stands above its box.
        for (const Placed& box : boxes) {
          const bool inside = box.rect.contains(a.rect);
          if (OnHeadingLine(a.id)) {
            EXPECT_TRUE(!a.rect.intersects(box.rect) || a.rect.top() < box.rect.top())
                << "heading " << a.id << " inside box " << box.id;
          } else {
            EXPECT_TRUE(inside || !a.rect.intersects(box.rect))
                << a.id << " lies across the edge of box " << box.id;
          }
        }
        // The caption shows whole (a long value of a field may scroll).
        if (QWidget* widget = form->Surface()->Widget(a.id); widget && a.id != formid::kStatus) {
          EXPECT_LE(TextNeeds(widget), a.rect.width()) << a.id << " cuts its caption";
        }
      }

      // No band across a box that no row covers, beyond what one line of
      // text between two rows would take.
      const int allowed = units.Y(8);
      for (const Placed& box : boxes) {
        std::vector<QRect> rows;
        for (const Placed& p : shown)
          if (p.kind != ControlKind::GroupBox && box.rect.contains(p.rect)) rows.push_back(p.rect);
        if (box.id == 3403) {
          EXPECT_TRUE(box.rect.contains(ChartRect(form))) << "the chart leaves its box";
          rows.push_back(ChartRect(form));
        }
        int bandTop = 0;
        EXPECT_LE(WidestGap(box.rect, rows, bandTop), allowed)
            << "box " << box.id << " has a gap from y " << bandTop;
      }
      for (const Placed& p : shown)
        EXPECT_TRUE(form->Surface()->rect().contains(p.rect)) << p.id << " leaves the window";

      ASSERT_TRUE(QTest::qWaitFor([&] { return form->ChartPaints() > 0; }, 2000));
      const QString file = QStringLiteral("form-%1-%2.png").arg(language.name).arg(mode.name);
      EXPECT_TRUE(form->grab().save(out.filePath(file))) << file.toStdString();
      EXPECT_TRUE(w.ui().messages.empty());
      form->close();
      QApplication::processEvents();
    }
  }
  if (!missing.isEmpty())
    GTEST_SKIP() << "only English for want of " << missing.join(u' ').toStdString();
}

}  // namespace
}  // namespace pel::test
