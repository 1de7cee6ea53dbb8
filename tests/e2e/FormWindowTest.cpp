// The grid-code form's window on the offscreen platform: opened from the
// Print menu in both modes, its radio buttons as the model checks them, a
// read from the simulator on a pseudo-terminal, the port held by the main
// window, the layout file dialogs, the chart's hook, the question closing
// asks about unsaved entries and a form reopened at once.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "FormWindow.h"
#include "SimOnPty.h"
#include "WindowFixture.h"
#include "gridform/FormTemplate.h"
#include "link/FrameObserver.h"
#include "ui/LabelReach.h"

namespace pel::test {
namespace {

// Maps an index to a control id by plain addition, without a range check: 3214 is `Field(14)`, and
// the user's curve points 3204 to 3211 are `Field(4)` to `Field(11)`. Loops over the fields run
// from 0 to `kFieldControls - 1`.
int Field(int i) {
  return formid::kFirstField + i;
}
// Works like `Field`, so radio 4204 is `Radio(4)`. The tests use 1 to 7, counting from one.
int Radio(int k) {
  return formid::kFirstRadio + k;
}

// Tallies frames by direction and ignores their bytes and times. A port is given its address, so
// it must outlive that port or be taken off it first.
struct FrameCounter : FrameObserver {
  void OnFrame(FrameDirection d, const uint8_t*, size_t, Clock::time_point) override {
    // The conditional yields the counter itself, not a copy, so the increment lands in the chosen
    // member. Whatever is not `Sent` counts as received.
    ++(d == FrameDirection::Sent ? sent : received);
  }
  int sent = 0;
  int received = 0;
};

// A form opened by a menu command of the running window.
FormWindow* OpenForm(Window& w, int command) {
  w.ui().messages.clear();  // what the main window's start-up had to say
  w.command(command);
  // The cast gives null when the last dialog is not a form, so callers check the result before
  // using it. With the messages cleared before the command, a later check that `messages` is empty
  // speaks of the form alone.
  return qobject_cast<FormWindow*>(w.ui().LastDialog());
}

// Looks a control's widget up by id and casts it to `W`. The cast gives null for another widget
// class, and callers use the result unchecked, so `W` has to match the control's kind in the
// template.
template <class W>
W* Control(FormWindow* form, int id) {
  return qobject_cast<W*>(form->Surface()->Widget(id));
}

// Selecting everything first makes the typed text replace the old one. Key events take the path of
// a user's typing; `setText` would emit no `textEdited`, so code listening for that would not run.
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Opens the form once per mode over one main window, compares texts, visibility and geometry with
// the mode's template, then finds the chart by comparing two grabs of the same form.
TEST(FormWindow, BothModesFromThePrintMenuWithAScreenshotOfEach) {
  QTemporaryDir dir;
  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
  const struct {
    int command;
    uint8_t mode;
    const char* curve;  // the text of radio 4204
    bool ceiShown;      // the CEI controls, such as field 3214 and combo 4109
    const char* file;
  } modes[] = {
      {cmd::kFormVde, formmode::kVde, "Standard VDE AR-N 4105 charcteristic curve", false,
       "form-vde.png"},
      {cmd::kFormCei, formmode::kCei, "Standard CEI 0-21 charcteristic curve", true,
       "form-cei.png"},
  };
  Window w(dir.path());
  for (const auto& m : modes) {
    SCOPED_TRACE(m.file);
    FormWindow* form = OpenForm(w, m.command);
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->parentWidget(), &w.window()) << "the form runs over the main window";
    EXPECT_EQ(form->Form().Mode(), m.mode);
    EXPECT_EQ(form->windowTitle(), "Project Layout");
    EXPECT_EQ(Control<QRadioButton>(form, Radio(4))->text(), m.curve);
    // The part after "RS232-" follows the main window's port field, here left as it starts.
    // `EnterOrEscapeEndsTheFormAndItsSequence` sets that field to a pseudo-terminal's path and
    // finds the path in this place.
    EXPECT_EQ(Control<QLineEdit>(form, Field(2))->text(), "1 / RS232-COM1");
    EXPECT_EQ(Control<QLineEdit>(form, formid::kKilowatts)->text(), "0.00");
    EXPECT_FALSE(Control<QLineEdit>(form, formid::kKilowatts)->isEnabled());
    EXPECT_EQ(Control<QPushButton>(form, formid::kFresh)->text(), "Fresh");
    EXPECT_EQ(Control<QLineEdit>(form, Field(14))->isVisible(), m.ceiShown);
    EXPECT_EQ(Control<QComboBox>(form, formid::kSpiCombo)->isVisible(), m.ceiShown);
    EXPECT_TRUE(Control<QLineEdit>(form, Field(26))->isVisible()) << "shown, though disabled";
    EXPECT_FALSE(Control<QLineEdit>(form, Field(26))->isEnabled());
    // Every control where the mode's template puts it, in the dialog font's units.
    const DialogUnits& units = form->Surface()->Units();
    for (const ControlTemplate& c : LayoutControls(m.mode)) {
      if (c.kind == ControlKind::DropList) continue;  // shown closed, one line high
      const QRect placed = form->Surface()->Widget(c.id)->geometry();
      const QRect box = units.Rect(c.x, c.y, c.w, c.h);
      if (IsStaticText(c.kind)) {
        // A text stops short of a control shown beside it.
        EXPECT_EQ(placed.topLeft(), box.topLeft()) << c.id;
        // The height is left unchecked, because the surface may also cut a tall text short above a
        // shown row, as `ATallTextStopsAboveAShownRowBelow` has it going from 16 units to 12.
        EXPECT_LE(placed.width(), box.width()) << c.id;
        continue;
      }
      EXPECT_EQ(placed, box) << c.id;
    }
    EXPECT_EQ(form->Surface()->size(), QSize(units.X(kLayoutDlgWidth), units.Y(kLayoutDlgHeight)));
    // The window draws the curve below static 3007 (the picture differs
    // there from the same form without its chart) before it is saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ChartPaints() > 0; }, 2000));
    const QImage withChart = form->grab().toImage();
    EXPECT_TRUE(withChart.save(out.filePath(QString::fromLatin1(m.file))));
    // The picture with the chart has to be taken before this, since the empty painter replaces the
    // program's own. Nothing else changes between the two grabs, so pixels that differ belong to
    // the chart.
    form->SetChartPainter({});
    const QImage withoutChart = form->grab().toImage();
    const QRect anchor = form->Surface()->Widget(formid::kChartPlace)->geometry();
    const qreal ratio = withChart.devicePixelRatio();
    int chartPixels = 0;
    // Widget geometry is in logical pixels and the image in device pixels, hence the ratio.
    // `QRect::bottom()` is the last row inside the rectangle, so one is added: with a bottom of 99
    // and a ratio of 2 the scan starts at image row 200.
    for (int y = static_cast<int>((anchor.bottom() + 1) * ratio); y < withChart.height(); ++y)
      for (int x = 0; x < withChart.width(); ++x)
        chartPixels += withChart.pixel(x, y) != withoutChart.pixel(x, y);
    EXPECT_GT(chartPixels, 500) << "the curve and its axes below P4";
    form->close();
    // Lets the closed form finish before the next mode opens its own, so that the two never meet
    // in this test.
    QApplication::processEvents();
  }
  EXPECT_TRUE(w.ui().messages.empty());
}

// Radio 3 stays checked together with 4 or 5, which Qt's usual rule of one checked button among
// siblings would not allow, so the widgets have to follow the model. The clicks build on each
// other: after 5, clicking 7 leaves 7 alone and locks the points, and clicking 3 then brings back
// 3 and 4.
TEST(FormWindow, RadioButtonsTheModelChecksTogetherAreShownCheckedTogether) {
  QTemporaryDir dir;
  Window w(dir.path());
  FormWindow* form = OpenForm(w, cmd::kFormVde);
  ASSERT_NE(form, nullptr);
  const struct {
    int clicked;
    std::vector<int> checked;  // every other radio is shown unchecked
    bool pointsEnabled;        // fields 3204..3211 (the user's curve)
  } clicks[] = {
      {4, {3, 4}, false}, {5, {3, 5}, true},
      {5, {3, 5}, true},  // clicking it again changes nothing
      {7, {7}, false},    {3, {3, 4}, false},
      {2, {2}, false},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.clicked);
    QRadioButton* radio = Control<QRadioButton>(form, Radio(c.clicked));
    // Clicks near the left edge, where the indicator is. By default QTest clicks the centre, and a
    // radio button answers only over its indicator and caption, so a short caption in a wide
    // control would be missed.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
    for (int k = 1; k <= 7; ++k) {
      const bool want = std::find(c.checked.begin(), c.checked.end(), k) != c.checked.end();
      EXPECT_EQ(Control<QRadioButton>(form, Radio(k))->isChecked(), want) << k;
      // Widget and model are checked apart, since either could be right while the other lags
      // behind.
      EXPECT_EQ(form->Form().dlg.Checked(Radio(k)), want) << k;
    }
    EXPECT_EQ(Control<QLineEdit>(form, Field(4))->isEnabled(), c.pointsEnabled);
  }
  // The standard curve puts its points into the fields.
  TypeInto(Control<QLineEdit>(form, Field(5)), "33");
  QTest::mouseClick(Control<QRadioButton>(form, Radio(4)), Qt::LeftButton, {}, QPoint(4, 5));
  EXPECT_EQ(Control<QLineEdit>(form, Field(5))->text(), "20");
  form->close();
}

// Fills the simulator's holding registers, clicks Read, lets the form's ticker run the exchange
// over the pseudo-terminal, and compares the widgets with the register values. The form is built
// directly, without a main window, so the test supplies what it needs itself.
TEST(FormWindow, ReadFromTheSimulatorFillsTheWindowThroughTheSharedObserver) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  SimOnPty sim(pty);
  sim::Inverter& inv = sim.sim.inverter();
  inv.SetText(sim::Bank::Holding, 23, "PEL0012345");
  inv.Set(sim::Bank::Holding, 3, 80);  // active power limit, %
  // The nominal power spans two registers, high word first: 0 and 50000 make 50000 steps of 0.1 W,
  // or 5 kW. With the limit of 80 % above, field 35 must show 4.00.
  inv.Set(sim::Bank::Holding, 6, 0);   // nominal power 5 kW in 0.1 W
  inv.Set(sim::Bank::Holding, 7, 50000);
  inv.Set(sim::Bank::Holding, 19, 1955);  // U<, 0.1 V
  inv.Set(sim::Bank::Holding, 99, 3);     // the user's curve
  // Registers 90 and 92 hold the two points' values for fields 4 and 5, and 91 and 93 their power
  // factors for fields 8 and 9. So 10, 0, 60 and 19500 must show as 10, 1.00, 60 and 0.95.
  inv.Set(sim::Bank::Holding, 90, 10);
  inv.Set(sim::Bank::Holding, 91, 0);  // PF 1 underexcited
  inv.Set(sim::Bank::Holding, 92, 60);
  inv.Set(sim::Bank::Holding, 93, 19500);  // PF 0.95 overexcited

  Texts texts = BuiltInTexts();
  SystemClock clock;
  QtUserInterface ui(UiMode::Recording);
  FormKeep keep;
  // Handed to the form by address, so it is declared before the form and destroyed after it.
  FrameCounter frames;
  // The read is driven by the form's real ticker at the form's period.
  FormWindow form({texts, clock, ui, ui, keep, &frames},
                  FormHandover{formmode::kCei, pty.path(), 1}, nullptr);
  form.show();
  QTest::mouseClick(Control<QPushButton>(&form, formid::kRead), Qt::LeftButton);
  ASSERT_TRUE(form.Port().IsOpen()) << (ui.messages.empty() ? "" : ui.messages[0].detail);
  // Waits for the ticking to end, not for success, so a failed run ends the wait too and the next
  // check prints its status. `qWaitFor` keeps the event loop running, which the ticks need, as
  // they run on the UI thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Form().Ticking(); }, 10000));
  ASSERT_EQ(form.Form().Outcome().run, FormRun::Succeeded) << form.Form().Outcome().status;
  EXPECT_FALSE(form.Port().IsOpen());

  const struct {
    int field;
    const char* text;
  } shown[] = {{1, "PEL0012345"}, {3, "80"}, {35, "4.00"}, {12, "195.5"},
               {4, "10"},         {5, "60"}, {8, "1.00"},  {9, "0.95"}};
  for (const auto& s : shown)
    EXPECT_EQ(Control<QLineEdit>(&form, Field(s.field))->text(), s.text) << s.field;
  // Every field shows what the model holds.
  for (int i = 0; i < kFieldControls; ++i)
    EXPECT_EQ(Control<QLineEdit>(&form, Field(i))->text().toStdString(),
              form.Form().dlg.Text(Field(i)))
        << i;
  EXPECT_TRUE(Control<QRadioButton>(&form, Radio(3))->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(&form, Radio(5))->isChecked());
  EXPECT_EQ(Control<QComboBox>(&form, formid::kFirstCombo + 2)->currentIndex(), 1) << "overexcited";
  EXPECT_EQ(Control<QLabel>(&form, formid::kStatus)->text(), "");
  // An exact count, so a request sent twice would fail here. The replies below have only a lower
  // bound.
  EXPECT_EQ(frames.sent, 4) << "four blocks of 45 registers";
  EXPECT_GE(frames.received, 4);

  // Typing the percent recomputes the kW from the nominal power read.
  TypeInto(Control<QLineEdit>(&form, Field(3)), "50");
  // Half of the 5 kW read before is 2.50, with no new exchange on the line; the 80 % read from the
  // simulator gave 4.00.
  EXPECT_EQ(Control<QLineEdit>(&form, formid::kKilowatts)->text(), "2.50");
  EXPECT_TRUE(ui.messages.empty());
}

// The main window opens the pseudo-terminal first, so the form's own port cannot. After the main
// window's second click on Start/Stop has released it, the same Read click succeeds.
TEST(FormWindow, PortHeldByTheMainWindowsRunGivesComOpenFail) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QTemporaryDir dir;
  Window w(dir.path());
  FrameCounter frames;
  // Set before the form is opened, because the form is expected to carry the same observer on its
  // own port.
  w.app->Port().SetFrameObserver(&frames);
  auto* portField = w.as<QComboBox>(id::kComName)->lineEdit();
  portField->selectAll();
  QTest::keyClicks(portField, QString::fromStdString(pty.path()));
  auto* start = w.as<QPushButton>(id::kStartStop);
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_TRUE(w.app->Port().IsOpen());

  FormWindow* form = OpenForm(w, cmd::kFormVde);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Port().Observer(), &frames) << "the form's frames pass the same observer";
  EXPECT_NE(&form->Port(), &w.app->Port()) << "a port handle of the form's own";
  // Drops what start-up and the opening of the form recorded, so the single message counted below
  // comes from the Read click.
  w.ui().messages.clear();
  QTest::mouseClick(Control<QPushButton>(form, formid::kRead), Qt::LeftButton);
  ASSERT_EQ(w.ui().messages.size(), 1u);
  EXPECT_EQ(w.ui().messages[0].text, "COM Open Fail");
  EXPECT_EQ(w.ui().messages[0].caption, "Error");
  EXPECT_FALSE(form->Port().IsOpen());
  EXPECT_FALSE(form->Form().Ticking());
  EXPECT_EQ(form->Form().Outcome().run, FormRun::PortFailed);
  EXPECT_TRUE(w.app->Port().IsOpen()) << "the main window's run goes on";

  // Once the main window lets go, the form gets the line.
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_FALSE(w.app->Port().IsOpen());
  QTest::mouseClick(Control<QPushButton>(form, formid::kRead), Qt::LeftButton);
  EXPECT_TRUE(form->Port().IsOpen())
      << (w.ui().messages.size() > 1 ? w.ui().messages[1].detail : "");
  // Still the one message from the failed attempt: the second Read added none. That is also why
  // the line above prints the message at index 1 if the port did not open.
  EXPECT_EQ(w.ui().messages.size(), 1u);
  QPointer<FormWindow> gone(form);
  form->close();
  QApplication::processEvents();
  // The closed form may or may not be deleted by now. The null test comes first, so the port is
  // asked only of a form that still exists.
  EXPECT_TRUE(gone.isNull() || !gone->Port().IsOpen()) << "closing the form closes its port";
  // `frames` is declared after the window and so destroyed before it. Without this the main
  // window's port would keep a pointer to a dead observer.
  w.app->Port().SetFrameObserver(nullptr);
}

TEST(FormWindow, LayoutFileSavedAsAndLoadedThroughTheDesktopsDialogs) {
  QTemporaryDir dir;
  Window w(dir.path());
  FormWindow* form = OpenForm(w, cmd::kFormCei);
  ASSERT_NE(form, nullptr);
  TypeInto(Control<QLineEdit>(form, Field(0)), "Roof A");
  const QString stem = QDir(dir.path()).filePath(QStringLiteral("roof"));
  // The name is given without an extension, and the file is then looked for as "roof.dat", so the
  // form has to add the ".dat" itself.
  w.ui().saveFileAnswer = stem.toStdString();
  QTest::mouseClick(Control<QPushButton>(form, formid::kSaveAs), Qt::LeftButton);
  EXPECT_EQ(w.ui().saveFilters, std::vector<std::string>{"LayoutData(*.dat)"});
  const std::string saved = ReadBytes(stem + ".dat");
  EXPECT_NE(saved.find("Roof A"), std::string::npos) << saved;
  EXPECT_EQ(Control<QLabel>(form, formid::kStatus)->text(), "roof.dat");
  form->close();
  QApplication::processEvents();

  // A fresh form, then the file loaded into it.
  form = OpenForm(w, cmd::kFormCei);
  ASSERT_NE(form, nullptr);
  // A new form starts with "Demo" and not with the entry of the form before it, so the "Roof A"
  // found after loading can only come from the file.
  EXPECT_EQ(Control<QLineEdit>(form, Field(0))->text(), "Demo");
  w.ui().openFileAnswer = (stem + ".dat").toStdString();
  QTest::mouseClick(Control<QPushButton>(form, formid::kLoad), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(form, Field(0))->text(), "Roof A");
  EXPECT_EQ(Control<QLabel>(form, formid::kStatus)->text(), "roof.dat");
  EXPECT_TRUE(w.ui().messages.empty());
  form->close();
}

TEST(FormWindow, ChartHookPaintsAtStatic3007AndAgainWhenTheChartChanges) {
  QTemporaryDir dir;
  Window w(dir.path());
  FormWindow* form = OpenForm(w, cmd::kFormVde);
  ASSERT_NE(form, nullptr);
  QRect anchor;
  uint32_t revision = 0;
  // The program's own painter may have drawn already; this one replaces it.
  const int paintsBefore = form->ChartPaints();
  // This painter draws nothing; it only notes the place and chart revision it was called with.
  // Setting it must itself lead to a repaint, since the wait below does nothing else to cause one.
  form->SetChartPainter([&](QPainter&, const QRect& place, const LayoutDlg& dlg) {
    anchor = place;
    revision = dlg.ChartRevision();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ChartPaints() > paintsBefore; }, 2000));
  EXPECT_EQ(anchor, form->Surface()->Widget(formid::kChartPlace)->geometry());
  const uint32_t before = form->Form().ChartRevision();
  QTest::mouseClick(Control<QPushButton>(form, formid::kFresh), Qt::LeftButton);
  ASSERT_GT(form->Form().ChartRevision(), before);
  // A higher revision in the model is not enough: the wait ends only when the painter has been
  // called again and has seen the new number.
  EXPECT_TRUE(QTest::qWaitFor([&] { return revision == form->Form().ChartRevision(); }, 2000));
  // Print is routed to the form alone; the window does nothing of its own.
  QTest::mouseClick(Control<QPushButton>(form, formid::kPrint), Qt::LeftButton);
  EXPECT_TRUE(w.ui().messages.empty());
  form->close();
}

// The record's PDF from the form's context menu, named in the window's language.
TEST(FormWindow, SaveAsPdfFromTheContextMenu) {
  QTemporaryDir dir;
  const QStringList missing = CopyShippedLanguageFiles(dir.path());
  if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
  Window w(dir.path());
  w.command(cmd::kGerman);
  FormWindow* form = OpenForm(w, cmd::kFormVde);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->contextMenuPolicy(), Qt::ActionsContextMenu);
  // With `ActionsContextMenu` Qt builds the menu from the widget's own action list, so an action
  // missing from that list would never appear in it.
  ASSERT_TRUE(form->actions().contains(form->SavePdfAction()));
  EXPECT_EQ(form->SavePdfAction()->text(), QString::fromUtf8("Als PDF speichern..."));
  const QString stem = QDir(dir.path()).filePath(QStringLiteral("record"));
  w.ui().saveFileAnswer = stem.toStdString();
  form->SavePdfAction()->trigger();
  // Every PDF file starts with this signature, which shows that a document was written and that
  // ".pdf" was added to the bare name.
  EXPECT_TRUE(ReadBytes(stem + ".pdf").starts_with("%PDF-"));
  EXPECT_TRUE(w.ui().messages.empty());
  form->close();
}

TEST(FormWindow, EnterOrEscapeEndsTheFormAndItsSequence) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    QTemporaryDir dir;
    Window w(dir.path());
    // Set before the form is opened, since the form receives the port's name at that moment.
    w.dlg().dlg.SetText(id::kComName, pty.path());
    QPointer<FormWindow> form(OpenForm(w, cmd::kFormVde));
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->Form().dlg.Text(Field(2)), "1 / RS232-" + pty.path());
    QTest::mouseClick(Control<QPushButton>(form, formid::kRead), Qt::LeftButton);
    ASSERT_TRUE(form->Port().IsOpen());
    EXPECT_TRUE(form->Ticker().Armed()) << "a read runs: its ticker paces it";
    QLineEdit* field = Control<QLineEdit>(form, Field(0));
    field->setFocus();
    // The key goes to the line edit, not to the form, so it has to get past the field before it
    // can end the dialog. The form may be deleted during the call, which is why it is held in a
    // `QPointer` and tested before use.
    QTest::keyClick(field, key);
    if (!form.isNull()) {
      EXPECT_FALSE(form->isVisible());
      EXPECT_FALSE(form->Port().IsOpen());
      EXPECT_FALSE(form->Ticker().Armed());
      // Ending the form in the middle of a read counts as a stop, not as a failure or a success.
      EXPECT_EQ(form->Form().Outcome().run, FormRun::Stopped);
    }
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull()) << "the closed form is gone";
    EXPECT_TRUE(w.ui().saveQuestions.empty()) << "nothing unsaved: nothing asked";
  }
}

// The close box, Escape and Enter in a field, each with every answer to the
// question about the entries typed.
TEST(FormWindow, ClosingWithUnsavedEntriesAsksFirstInEachOfItsThreeWays) {
  enum class Way { CloseBox, Escape, EnterInAField };
  // `SaveDialogCancelled` is a user who chooses to save but then leaves the file dialog without a
  // name. Three ways and four answers make twelve rounds, each with a folder and main window of
  // its own.
  enum class Answer { Save, SaveDialogCancelled, Discard, Cancel };
  for (Way way : {Way::CloseBox, Way::Escape, Way::EnterInAField}) {
    for (Answer answer :
         {Answer::Save, Answer::SaveDialogCancelled, Answer::Discard, Answer::Cancel}) {
      SCOPED_TRACE(testing::Message()
                   << "way " << static_cast<int>(way) << ", answer " << static_cast<int>(answer));
      QTemporaryDir dir;
      Window w(dir.path());
      QPointer<FormWindow> form(OpenForm(w, cmd::kFormCei));
      ASSERT_FALSE(form.isNull());
      QLineEdit* field = Control<QLineEdit>(form, Field(0));
      TypeInto(field, "Roof A");
      const QString stem = QDir(dir.path()).filePath(QStringLiteral("roof"));
      // Both saving cases answer the question with `Save`. They differ only in the file name,
      // which the next statement sets for `Answer::Save` alone.
      w.ui().saveChoice = answer == Answer::Discard  ? SaveChoice::Discard
                          : answer == Answer::Cancel ? SaveChoice::Cancel
                                                     : SaveChoice::Save;
      if (answer == Answer::Save) w.ui().saveFileAnswer = stem.toStdString();

      field->setFocus();
      switch (way) {
        case Way::CloseBox:
          form->close();
          break;
        case Way::Escape:
          QTest::keyClick(field, Qt::Key_Escape);
          break;
        case Way::EnterInAField:
          QTest::keyClick(field, Qt::Key_Return);
          break;
      }
      ASSERT_EQ(w.ui().saveQuestions.size(), 1u);
      EXPECT_EQ(w.ui().saveQuestions[0].message.text,
                w.dlg().texts.sToolText[tooltext::kCloseFormUnsavedAsk]);
      const bool closes = answer == Answer::Save || answer == Answer::Discard;
      // Checks both directions at once: the entry is in the file after a completed save, and in no
      // other round.
      EXPECT_EQ(ReadBytes(stem + ".dat").find("Roof A") != std::string::npos,
                answer == Answer::Save);
      // The file dialog may open only after the answer `Save`, whether or not a name is then
      // given, so a discard or a cancel must leave no filter recorded.
      EXPECT_EQ(w.ui().saveFilters.size(),
                answer == Answer::Save || answer == Answer::SaveDialogCancelled ? 1u : 0u);
      QApplication::processEvents();
      if (closes) {
        EXPECT_TRUE(form.isNull()) << "the form has ended";
        continue;
      }
      ASSERT_FALSE(form.isNull());
      EXPECT_TRUE(form->isVisible()) << "the form stays open";
      EXPECT_EQ(field->text(), "Roof A") << "with the entry as typed";
      EXPECT_TRUE(form->Form().HoldsUnsavedEntries());
      // Nothing unsaved any more: the next close ends the form at once.
      w.ui().saveChoice = SaveChoice::Discard;
      // The entry is still unsaved at this point, as checked just above. The answer `Discard` is
      // what lets this close go through.
      form->close();
      QApplication::processEvents();
      EXPECT_TRUE(form.isNull());
    }
  }
}

TEST(FormWindow, ClosingTheMainWindowAsksTheFormFirstInTheWindowsLanguage) {
  QTemporaryDir dir;
  const QStringList missing = CopyShippedLanguageFiles(dir.path());
  if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
  Window w(dir.path());
  w.command(cmd::kGerman);
  QPointer<FormWindow> form(OpenForm(w, cmd::kFormVde));
  ASSERT_FALSE(form.isNull());
  TypeInto(Control<QLineEdit>(form, Field(0)), "Dach B");

  w.ui().saveChoice = SaveChoice::Cancel;
  w.window().close();
  QApplication::processEvents();
  ASSERT_EQ(w.ui().saveQuestions.size(), 1u);
  // Refers into the recorder's list, which the second close adds to, so it is read only before
  // that.
  const SaveQuestion& q = w.ui().saveQuestions[0];
  EXPECT_EQ(q.message.text,
            "Das Formular enthält Einträge, die in keiner Datei gespeichert "
            "sind. Vor dem Schließen des Formulars speichern?");
  EXPECT_EQ(q.save, "Speichern");
  EXPECT_EQ(q.discard, "Verwerfen");
  EXPECT_EQ(q.cancel, "Abbrechen");
  EXPECT_EQ(q.message.caption, form->Form().dlg.Title());
  EXPECT_TRUE(w.window().isVisible()) << "going back to the form keeps the window";
  EXPECT_TRUE(form->isVisible());
  // Cancelling in the form must stop the whole shutdown: the main window may not have asked the
  // program to end.
  EXPECT_EQ(w.ui().endRequests, 0);

  w.ui().saveChoice = SaveChoice::Discard;
  w.window().close();
  EXPECT_TRUE(w.waitEnded());
  // The list is not cleared between the two closes, so two means one question for each.
  EXPECT_EQ(w.ui().saveQuestions.size(), 2u);
  EXPECT_TRUE(form.isNull() || !form->isVisible());
}

TEST(FormWindow, AnIdleFormWakesNothingAndNoTickerOutlivesItsForm) {
  QTemporaryDir dir;
  Window w(dir.path());
  QPointer<FormWindow> first(OpenForm(w, cmd::kFormVde));
  ASSERT_FALSE(first.isNull());
  EXPECT_FALSE(first->Ticker().Armed()) << "no read or write runs: nothing to pace";
  QApplication::processEvents();
  // The event loop has run once with the form open, so a ticker started needlessly would have had
  // its chance to count a wake-up.
  EXPECT_EQ(first->Ticker().Wakeups(), 0u);
  first->close();
  if (!first.isNull()) {
    EXPECT_FALSE(first->Ticker().Armed()) << "ended with its form";
  }
  // Opened again before the event loop has even deleted the first one.
  FormWindow* second = OpenForm(w, cmd::kFormCei);
  ASSERT_NE(second, nullptr);
  // If the first form still exists, this shows that the second is a new object and not the closed
  // one shown again. No events are processed between the close and the reopening, so that the two
  // can overlap.
  EXPECT_NE(second, first.data());
  EXPECT_FALSE(second->Ticker().Armed());
  second->close();
  QApplication::processEvents();
  EXPECT_TRUE(first.isNull());
}

}  // namespace
}  // namespace pel::test
