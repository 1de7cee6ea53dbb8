// Every text of every shipped language, measured with the window's own font
// against the control it is shown in: a translation that is too long cuts
// the word that matters (the result of a test step, the outcome of a set).
// Labels wrap; a label given the height of two lines may take two.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <vector>

#include "WindowFixture.h"
#include "pages/AutoTestStatus.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {
namespace {

struct Language {
  int command;
  const char* name;
};
constexpr Language kLanguages[] = {{cmd::kEnglish, "English"},
                                   {cmd::kGerman, "German"},
                                   {cmd::kItalian, "Italian"},
                                   {cmd::kChinese, "Chinese"}};

QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

struct Laid {
  int lines = 0;
  qreal widest = 0;
};

// Lays the text out the way a label with word wrap does (or on one line).
Laid Layout(const QFont& font, const QString& text, qreal width, bool wrap) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
  layout.setTextOption(option);
  Laid laid;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    laid.widest = std::max(laid.widest, line.naturalTextWidth());
    ++laid.lines;
  }
  layout.endLayout();
  return laid;
}

// The room a control gives its text: width in pixels and lines.
struct Room {
  int width = 0;
  int lines = 1;
  bool wrap = false;
};

Room RoomOf(QWidget* w) {
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    return {button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width(),
            1, false};
  }
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.rect = box->rect();
    return {box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width(), 1,
            false};
  }
  auto* label = qobject_cast<QLabel*>(w);
  const QRect r = label ? label->contentsRect() : w->rect();
  const int lineHeight = QFontMetrics(w->font()).height();
  return {r.width(), std::max(1, r.height() / lineHeight), label && label->wordWrap()};
}

// The texts a control of a page shows, taken from the text arrays in the
// language of the moment.
struct Shown {
  int page;  // -1: every page with a tab
  int control;
  std::function<std::vector<std::string>(const Texts&)> texts;
};

std::vector<std::string> Titles(const Texts& t, std::initializer_list<int> indices) {
  std::vector<std::string> v;
  for (int i : indices) v.push_back(t.sTitleString[static_cast<size_t>(i)]);
  return v;
}

template <size_t N>
std::vector<std::string> All(const std::array<std::string, N>& a) {
  return {a.begin(), a.end()};
}

std::vector<std::string> StepCaptions(const Texts& t) {
  std::vector<std::string> v;
  for (uint8_t step = 0; step < t.sTestTitle.size(); ++step)
    for (uint8_t result = test_result::kStarting; result <= test_result::kTestFail; ++result) {
      TestStatus s;
      s.step = step;
      s.result = result;
      v.push_back(StepCaption(t, s));
    }
  return v;
}

// The widest values a step can show: every register at its maximum.
std::vector<std::string> StepValues(int which) {
  std::vector<std::string> v;
  for (uint8_t step : {1, 3, 9}) {
    TestStatus s;
    s.step = step;
    s.result = test_result::kTestFail;
    s.limit = s.limitTime = s.test1 = s.test2 = s.trip = s.tripTime = 65535;
    const StepValueTexts values = FormatStepValues(s);
    v.push_back(which == 0 ? values.limit : which == 1 ? values.test : values.trip);
  }
  return v;
}

std::string WithoutColon(std::string s) {
  while (!s.empty() && (s.back() == ':' || s.back() == ' ')) s.pop_back();
  return s;
}

const std::vector<Shown>& ShownTexts() {
  static const std::vector<Shown> shown = {
      // bottom row and buttons of every page
      {-1, id::kComCaption, [](const Texts& t) { return Titles(t, {78}); }},
      {-1, id::kAddrCaption, [](const Texts& t) { return Titles(t, {80}); }},
      {-1, id::kPeriodCaption, [](const Texts& t) { return Titles(t, {81}); }},
      // Device Info: the inverter's state
      {0, 1007, [](const Texts& t) { return All(t.sInvState); }},
      // Grid CMD: step texts, the options, the code button
      {2, 1013,
       [](const Texts& t) {
         std::vector<std::string> v = Titles(t, {6, 7, 8, 11, 71, 72, 73, 74, 75});
         for (const std::string& e : t.sGridErrorTable) v.push_back(e);
         return v;
       }},
      {2, id::kFirstOption,
       [](const Texts& t) {
         return Titles(t, {54, 55});
       }},
      {2, id::kSecondOption, [](const Texts& t) { return Titles(t, {53}); }},
      {2, id::kPageButton,
       [](const Texts& t) { return std::vector<std::string>{WithoutColon(t.sTitleString[79])}; }},
      // Parameter: the set result
      {3, 1013,
       [](const Texts& t) {
         std::vector<std::string> v = Titles(t, {6, 7, 8, 11});
         for (const std::string& e : t.sGridErrorTable) v.push_back(e);
         return v;
       }},
      {3, id::kSecondOption, [](const Texts& t) { return Titles(t, {53}); }},
      // Auto Test: state, step with its result, the values
      {4, 1013,
       [](const Texts& t) {
         return Titles(t, {65, 66, 67, 68, 69, 70});
       }},
      {4, 1015, StepCaptions},
      {4, 1017, [](const Texts&) { return StepValues(0); }},
      {4, 1019, [](const Texts&) { return StepValues(1); }},
      {4, 1021, [](const Texts&) { return StepValues(2); }},
      // FW Update: state and step
      {5, 1011,
       [](const Texts& t) {
         std::vector<std::string> v = Titles(t, {25, 26, 27, 28, 29, 30, 31, 63, 64});
         for (const std::string& e : t.sFlashSt) v.push_back(e);
         return v;
       }},
      // Product Set: the set state and the counter button
      {6, 1015,
       [](const Texts& t) {
         return Titles(t, {8, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24});
       }},
      {6, id::kPageButton,
       [](const Texts& t) {
         return Titles(t, {0, 1});
       }},
  };
  return shown;
}

// Labels in use on a page: the slots with a caption, caption and value.
bool SlotInUse(const Texts& t, int page, int entry) {
  return !t.sTextV[static_cast<size_t>(page)][static_cast<size_t>(entry & ~1)].empty();
}

// Pixels that must lie between a text and the next control's text.
constexpr int kApart = 4;

// A failure names the language, page, control and text, with the room it had.
// A text that wraps may only run into rows that the page leaves free.
void ExpectFits(Window& w, int page, int id, const std::string& text, const std::string& where) {
  if (text.empty()) return;
  QWidget* widget = w.widget(id);
  const Room room = RoomOf(widget);
  const Laid laid = Layout(widget->font(), Q(text), room.width, room.wrap);
  EXPECT_TRUE(laid.widest <= room.width && laid.lines <= room.lines)
      << where << ": \"" << text << "\" takes " << laid.lines << " line(s), widest " << laid.widest
      << " px; the control gives " << room.lines << " line(s) of " << room.width << " px";
  // Where the text is drawn, with the few pixels that keep it from reading as
  // one phrase with its neighbour; a caption aligned right ends at its box.
  const QRect box = widget->geometry();
  const int drawnWidth = static_cast<int>(laid.widest) + 1;
  const bool right = w.dlg().dlg.At(id).tpl.kind == ControlKind::LabelRight;
  const QRect drawn(right ? box.right() - drawnWidth : box.left(), box.top(), drawnWidth + kApart,
                    laid.lines * QFontMetrics(widget->font()).height());
  for (int entry = 0; entry < 28; ++entry) {
    const int other = LabelControl(entry);
    if (other == id || !SlotInUse(w.dlg().texts, page, entry)) continue;
    // A value label counts where it shows something now.
    if (entry % 2 == 1 && w.dlg().dlg.Text(other).empty()) continue;
    const QRect theirs = w.widget(other)->geometry();
    // Beside it: the neighbour's own text begins at its box.
    EXPECT_FALSE(drawn.intersects(theirs))
        << where << ": \"" << text << "\" runs into label " << other << " ("
        << drawn.right() - theirs.left() + 1 << " px)";
  }
  if (laid.lines < 2 && drawn.right() <= box.right()) return;
  for (const Control& c : w.dlg().dlg.Controls()) {
    QWidget* other = w.widget(c.tpl.id);
    if (qobject_cast<QLabel*>(other) && c.tpl.kind != ControlKind::IconStatic) continue;
    if (!other->isVisible()) continue;
    EXPECT_FALSE(drawn.intersects(other->geometry()))
        << where << ": \"" << text << "\" runs under control " << c.tpl.id;
  }
}

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override {
    const QStringList missing = CopyShippedLanguageFiles(dir.path());
    if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
    w = std::make_unique<Window>(dir.path());
  }
  QTemporaryDir dir;
  std::unique_ptr<Window> w;
};

TEST_F(TextFit, EveryTextFitsItsControlInEveryLanguage) {
  for (const Language& language : kLanguages) {
    w->command(language.command);
    for (int tab = 0; tab < w->tabs()->count(); ++tab) {
      w->clickTab(tab);
      const int page = w->dlg().run.CurrentPage;
      const Texts& t = w->dlg().texts;
      const std::string at = std::string(language.name) + " page " + std::to_string(page);
      // Captions and any text a language file gives the grid.
      for (int entry = 0; entry < 28; ++entry)
        ExpectFits(*w, page, LabelControl(entry), t.sTextV[static_cast<size_t>(page)][entry],
                   at + " entry " + std::to_string(entry));
      ExpectFits(*w, page, id::kStartStop, t.sButtonVew[0][static_cast<size_t>(page)],
                 at + " idle button");
      ExpectFits(*w, page, id::kStartStop, t.sButtonVew[1][static_cast<size_t>(page)],
                 at + " running button");
      if (w->widget(id::kPageButton)->isVisible())
        ExpectFits(*w, page, id::kPageButton, w->dlg().dlg.Text(id::kPageButton),
                   at + " page button");
      for (const Shown& s : ShownTexts()) {
        if (s.page != -1 && s.page != page) continue;
        for (const std::string& text : s.texts(t))
          ExpectFits(*w, page, s.control, text, at + " control " + std::to_string(s.control));
      }
    }
  }
}

// The unlock-code button lies over the label grid; on no command of the
// Grid CMD page may it cover a caption that the page shows.
TEST_F(TextFit, CodeButtonCoversNoCaptionOfGridCmd) {
  for (const Language& language : kLanguages) {
    w->command(language.command);
    int gridTab = -1;
    for (int tab = 0; tab < w->tabs()->count(); ++tab) {
      w->clickTab(tab);
      if (w->dlg().run.CurrentPage == 2) gridTab = tab;
    }
    ASSERT_NE(gridTab, -1);
    w->clickTab(gridTab);
    auto* list = w->as<QComboBox>(id::kGridCmdList);
    QWidget* button = w->widget(id::kPageButton);
    bool buttonShown = false;
    for (int item = 0; item < list->count(); ++item) {
      list->setCurrentIndex(item);
      QApplication::processEvents();
      if (!button->isVisible()) continue;
      buttonShown = true;
      for (const Control& c : w->dlg().dlg.Controls()) {
        auto* label = qobject_cast<QLabel*>(w->widget(c.tpl.id));
        if (!label || !label->isVisible() || label->text().isEmpty()) continue;
        EXPECT_FALSE(button->geometry().intersects(label->geometry()))
            << language.name << ", " << list->itemText(item).toStdString() << ": the button covers "
            << c.tpl.id << " \"" << label->text().toStdString() << "\"";
      }
    }
    EXPECT_TRUE(buttonShown) << language.name;
  }
}

}  // namespace
}  // namespace pel::test
