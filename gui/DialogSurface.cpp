#include "DialogSurface.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QTabBar>

#include "Artwork.h"
#include "FittingTabBar.h"
#include "ToolSettings.h"
#include "ui/LabelReach.h"

namespace pel {

namespace {

// A drop-down list shows one line closed; its template height is the height
// of the opened list.
constexpr int kClosedComboHeight = 14;

// The port field is a drop-down here and holds device paths such as
// /dev/ttyUSB0 rather than COM1; it grows to the right into the room of the
// password field and its caption, which are never shown, up to the address
// caption.
constexpr int kPortFieldWidth = 75;

QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void MakeTransparentStatic(QWidget* w) {
  w->setAutoFillBackground(false);
}

void SetStaticTextColour(QWidget* w, const QColor& colour) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, colour);
  pal.setColor(QPalette::ButtonText, colour);
  pal.setColor(QPalette::Text, colour);
  w->setPalette(pal);
}

bool IsStatic(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::LabelRight ||
         kind == ControlKind::GroupBox || kind == ControlKind::CheckBox ||
         kind == ControlKind::RadioButton;
}

// The controls that only show something: hidden and shown again in one go
// they look as before, so that needs no repaint.
bool ShowsOnly(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::LabelRight ||
         kind == ControlKind::IconStatic || kind == ControlKind::GroupBox;
}

// The ports the system reports, for the technician who does not know the
// device name by heart. Pseudo-terminals are never among them, so the field
// stays free text as well.
QStringList SystemPorts() {
  QStringList names;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    names << info.systemLocation();
  names.sort();
  return names;
}

// Asks the system each time the list opens, and only then: listing the ports
// takes a quarter of the window's start-up, and an adapter plugged in after
// start-up is offered too. What was typed stays.
class PortComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override {
    const QString typed = currentText();
    const QSignalBlocker quiet(this);
    clear();
    // The ports used last first (a device server's tcp:// address among
    // them), then the system's own.
    QStringList names = toolsettings::RecentPorts();
    for (const QString& port : SystemPorts())
      if (!names.contains(port)) names << port;
    addItems(names);
    setEditText(typed);
    QComboBox::showPopup();
  }
};

// The look of a drop-down list of the template. Closed, it shows its item
// whole or shortened with an ellipsis, never cut off at the edge. Open, it is
// a list of as many items as the template's height gives it (maxVisibleItems),
// where some styles would open a menu as tall as the screen.
class DropListStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (element != CE_ComboBoxLabel || !combo) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    QStyleOptionComboBox shortened(*combo);
    // The label is drawn one pixel in from either side of the text field.
    const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
    shortened.currentText =
        combo->fontMetrics.elidedText(combo->currentText, Qt::ElideRight, field.width() - 2);
    QProxyStyle::drawControl(element, &shortened, painter, widget);
  }
};

// An open list is at least as wide as its widest item, so that each item
// shows whole there: the closed list may have shortened it. The items are
// measured when the list opens, not each time they change: measuring the
// long lists of every page in their language was most of the window's
// start-up.
class DropList : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override {
    QAbstractItemView* list = view();
    int widest = 0;
    for (int row = 0; row < count(); ++row)
      widest = std::max(widest, list->sizeHintForIndex(list->model()->index(row, 0)).width());
    if (count() > maxVisibleItems()) widest += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(widest + 2 * list->frameWidth());
    QComboBox::showPopup();
  }
};

}  // namespace

DialogSurface::DialogSurface(Dialog& model, QWidget* parent) : QWidget(parent), model_(model) {
  setFont(DialogUnits::DialogFont(model_.Font().family, model_.Font().points));
  units_ = DialogUnits::ForFont(font());
  // A control gets its widget when the surface is first shown, if the model
  // shows it then, or later when the model shows it or someone asks for it:
  // most of a page's entries are hidden at start-up, and making them was a
  // good part of showing the window.
  setFixedSize(units_.X(model_.Width()), units_.Y(model_.Height()));
  const std::vector<Control>& all = model_.Controls();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!IsStaticText(all[i].tpl.kind)) continue;
    for (size_t later = i + 1; later < all.size(); ++later)
      if (Overlap(all[i].tpl, all[later].tpl)) beneath_[all[later].tpl.id].push_back(all[i].tpl.id);
  }
  model_.SetObserver(this);
}

DialogSurface::~DialogSurface() {
  model_.SetObserver(nullptr);
}

void DialogSurface::SetBackground(const QPixmap& tile, const QColor& staticText) {
  background_ = tile;
  backdrop_ = QPixmap();
  // The backdrop covers every pixel, so nothing beneath needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent, !background_.isNull());
  staticText_ = staticText;
  for (const auto& [id, w] : widgets_)
    if (IsStatic(model_.At(id).tpl.kind)) SetStaticTextColour(w, staticText);
  update();
}

QWidget* DialogSurface::Widget(int id) {
  if (const auto it = widgets_.find(id); it != widgets_.end()) return it->second;
  return model_.Has(id) ? Make(model_.At(id)) : nullptr;
}

QWidget* DialogSurface::Made(int id) const {
  const auto it = widgets_.find(id);
  return it == widgets_.end() ? nullptr : it->second;
}

QWidget* DialogSurface::Make(const Control& c) {
  QWidget* w = Create(c);
  widgets_[c.tpl.id] = w;
  TakeTemplatePlace(c, w);
  PlaceWidget(c, w);
  if (!background_.isNull() && IsStatic(c.tpl.kind)) SetStaticTextColour(w, staticText_);
  for (Change what : {Change::Items, Change::Text, Change::Selection, Change::Checked,
                      Change::Enabled, Change::Icon, Change::Progress})
    Sync(c, what);
  // Shown with the surface, or hidden for good until the model shows it.
  w->setVisible(c.visible);
  ShownChanged(c);
  return w;
}

void DialogSurface::TakeTemplatePlace(const Control& c, QWidget* w) {
  // Later controls lie above earlier ones (the inputs above the labels of the
  // grid they share room with), and Tab goes through them in template order,
  // as if every widget had been made at once.
  const std::vector<Control>& all = model_.Controls();
  const auto at =
      std::find_if(all.begin(), all.end(), [&c](const Control& o) { return o.tpl.id == c.tpl.id; });
  for (auto next = at + 1; next != all.end(); ++next) {
    if (QWidget* above = Made(next->tpl.id)) {
      w->stackUnder(above);
      break;
    }
  }
  for (auto before = at; before != all.begin();) {
    --before;
    if (QWidget* previous = Made(before->tpl.id)) {
      QWidget::setTabOrder(previous, w);
      break;
    }
  }
}

QWidget* DialogSurface::Create(const Control& c) {
  const int id = c.tpl.id;
  switch (c.tpl.kind) {
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(this);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::Tab: {
      auto* tabs = new FittingTabBar(this);
      tabs->setExpanding(false);
      tabs->setDrawBase(true);
      connect(tabs, &QTabBar::currentChanged, this, [this, id](int index) {
        if (updating_) return;
        model_.SetSelection(id, index);
        emit selectionChanged(id);
      });
      return tabs;
    }
    case ControlKind::Label:
    case ControlKind::LabelRight: {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      // Only a label the template makes two lines high or more wraps: laying
      // out wrapped text is most of what a changed value costs to show.
      label->setWordWrap(c.tpl.h >= 2 * kStaticLineHeight);
      label->setAlignment((c.tpl.kind == ControlKind::Label ? Qt::AlignLeft : Qt::AlignRight) |
                          Qt::AlignTop);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      MakeTransparentStatic(label);
      return label;
    }
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(this);
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      MakeTransparentStatic(group);
      return group;
    }
    case ControlKind::DropList: {
      auto* combo = new DropList(this);
      combo->setEditable(false);
      auto* style = new DropListStyle;
      combo->setStyle(style);
      style->setParent(combo);
      combo->setMaxVisibleItems(std::max(1, (c.tpl.h - kClosedComboHeight) / 8));
      connect(combo, &QComboBox::currentIndexChanged, this, [this, id](int index) {
        if (updating_) return;
        model_.SetSelection(id, index);
        emit selectionChanged(id);
      });
      return combo;
    }
    case ControlKind::PortEdit: {
      auto* combo = new PortComboBox(this);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      connect(combo, &QComboBox::editTextChanged, this, [this, id](const QString& text) {
        if (updating_) return;
        model_.SetText(id, text.toStdString());
      });
      return combo;
    }
    case ControlKind::Edit:
    case ControlKind::EditNumber:
    case ControlKind::EditPassword:
    case ControlKind::EditCode: {
      auto* edit = new QLineEdit(this);
      const bool secret =
          c.tpl.kind == ControlKind::EditPassword || c.tpl.kind == ControlKind::EditCode;
      const bool number =
          c.tpl.kind == ControlKind::EditNumber || c.tpl.kind == ControlKind::EditCode;
      if (secret) edit->setEchoMode(QLineEdit::Password);
      if (number) {
        // Like a number field of a dialog: only digits can be typed.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      }
      connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        model_.SetText(id, text.toStdString());
        emit edited(id);
      });
      return edit;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(this);
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, id] { emit clicked(id); });
      return button;
    }
    case ControlKind::IconStatic: {
      auto* icon = new QLabel(this);
      icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      icon->setAttribute(Qt::WA_TransparentForMouseEvents);
      MakeTransparentStatic(icon);
      return icon;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(this);
      MakeTransparentStatic(box);
      connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
        if (updating_) return;
        model_.SetChecked(id, on);
      });
      return box;
    }
    case ControlKind::RadioButton: {
      // The model checks radio buttons (sometimes two together); a click only
      // asks it to, and the view shows what it then decided.
      auto* radio = new QRadioButton(this);
      radio->setAutoExclusive(false);
      MakeTransparentStatic(radio);
      connect(radio, &QRadioButton::clicked, this, [this, id, radio] {
        radio->setChecked(model_.Checked(id));
        emit clicked(id);
      });
      return radio;
    }
  }
  return new QWidget(this);
}

bool DialogSurface::ShowsNow(const Control& c) const {
  const QWidget* w = Made(c.tpl.id);
  if (!w || w->isHidden()) return false;
  return !IsStaticText(c.tpl.kind) || !c.text.empty();
}

void DialogSurface::ShownChanged(const Control& c) {
  const auto it = beneath_.find(c.tpl.id);
  if (it == beneath_.end()) return;
  for (int id : it->second)
    if (QWidget* w = Made(id)) PlaceWidget(model_.At(id), w);
}

QRect DialogSurface::PlaceOf(const Control& c) const {
  int h = c.tpl.h;
  int w = c.tpl.w;
  if (IsStaticText(c.tpl.kind)) {
    const std::vector<Control>& all = model_.Controls();
    const size_t index = static_cast<size_t>(&c - all.data());
    const auto shows = [&](size_t j) { return ShowsNow(all[j]); };
    h = LabelReach(all, index, shows);
    w = LabelSpan(all, index, shows);
  }
  if (c.tpl.kind == ControlKind::DropList) h = std::min(h, kClosedComboHeight);
  if (c.tpl.kind == ControlKind::PortEdit) w = std::max(w, kPortFieldWidth);
  QRect r = units_.Rect(c.tpl.x, c.tpl.y, w, h);
  if (c.tpl.kind == ControlKind::IconStatic) {
    // An icon is shown at its own size, whatever the size of its static.
    r.setSize(r.size().expandedTo(QSize(kIconSize, kIconSize)));
  }
  return r;
}

void DialogSurface::PlaceWidget(const Control& c, QWidget* w) {
  const QRect place = PlaceOf(c);
  // A text keeps its template place whatever it says. Its size fixed, a new
  // text no longer asks the surface to lay its children out (an event posted
  // with every changed value).
  if (IsStaticText(c.tpl.kind) &&
      (w->minimumSize() != place.size() || w->maximumSize() != place.size()))
    w->setFixedSize(place.size());
  if (w->geometry() != place) w->setGeometry(place);
}

void DialogSurface::Place() {
  for (const auto& [id, w] : widgets_) PlaceWidget(model_.At(id), w);
  setFixedSize(units_.X(model_.Width()), units_.Y(model_.Height()));
}

void DialogSurface::OnDialogChanged(int id, Change what) {
  if (id == 0) {
    if (what == Change::Title) emit titleChanged();
    if (what == Change::Menu) emit menuChanged();
    return;
  }
  const Control& c = model_.At(id);
  // A control without a widget is made once the model shows it on a shown
  // surface; until then its changes wait in the model.
  if (!Made(id)) {
    if (what == Change::Visible && c.visible && everShown_) Make(c);
    return;
  }
  Sync(c, what);
}

void DialogSurface::Sync(const Control& c, Change what) {
  QWidget* w = Made(c.tpl.id);
  if (!w) return;
  const bool wasUpdating = updating_;
  updating_ = true;
  switch (what) {
    case Change::Visible:
      SyncVisible(c, w);
      break;
    case Change::Enabled:
      w->setEnabled(c.enabled);
      break;
    case Change::Text:
      if (auto* label = qobject_cast<QLabel*>(w)) {
        if (c.tpl.kind != ControlKind::IconStatic) {
          const bool wasEmpty = label->text().isEmpty();
          label->setText(Q(c.text));
          if (wasEmpty != c.text.empty()) ShownChanged(c);
        }
      } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() != Q(c.text)) edit->setText(Q(c.text));
      } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable() && combo->currentText() != Q(c.text)) combo->setEditText(Q(c.text));
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(Q(c.text));
      } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(Q(c.text));
      }
      break;
    case Change::Checked:
      if (auto* box = qobject_cast<QCheckBox*>(w)) box->setChecked(c.checked);
      if (auto* radio = qobject_cast<QRadioButton*>(w)) radio->setChecked(c.checked);
      break;
    case Change::Items:
      if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        while (tabs->count() > 0) tabs->removeTab(tabs->count() - 1);
        for (const std::string& item : c.items) {
          const int tab = tabs->addTab(Q(item));
          tabs->setTabToolTip(tab, Q(item));  // whole where the strip cuts it
        }
        tabs->setCurrentIndex(c.selection);
      } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
        QStringList items;
        items.reserve(static_cast<qsizetype>(c.items.size()));
        for (const std::string& item : c.items) items << Q(item);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(c.selection);
      }
      break;
    case Change::Selection:
      if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        tabs->setCurrentIndex(c.selection);
      } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
        combo->setCurrentIndex(c.selection);
      }
      break;
    case Change::Icon:
      if (auto* label = qobject_cast<QLabel*>(w); label && c.tpl.kind == ControlKind::IconStatic)
        label->setPixmap(IconPixmap(c.icon, devicePixelRatioF()));
      break;
    case Change::Progress:
      if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        // Qt's bar holds ints; a transfer never has that many blocks.
        bar->setRange(0, static_cast<int>(std::max<uint32_t>(c.progressMax, 1)));
        bar->setValue(static_cast<int>(std::min(c.progress, std::max<uint32_t>(c.progressMax, 1))));
      }
      break;
    case Change::Title:
    case Change::Menu:
      break;
  }
  updating_ = wasUpdating;
}

void DialogSurface::SyncVisible(const Control& c, QWidget* w) {
  // A page hides a value and shows it again so that it repaints over the
  // pattern; Qt repaints a changed text by itself. Hiding at once would
  // repaint the value and what lies beneath twice, and for nothing when its
  // text is unchanged, so a shown static hides only once the turn is over,
  // unless the model shows it again first. (Queued events run before Qt's
  // repaint, which it posts at low priority.)
  if (!isVisible() || !ShowsOnly(c.tpl.kind)) {
    w->setVisible(c.visible);
    ShownChanged(c);
    return;
  }
  if (c.visible) {
    if (pendingHides_.erase(c.tpl.id) == 0 && w->isHidden()) {
      w->setVisible(true);
      ShownChanged(c);
    }
    return;
  }
  if (w->isHidden()) return;
  if (pendingHides_.empty())
    QMetaObject::invokeMethod(this, &DialogSurface::ApplyPendingHides, Qt::QueuedConnection);
  pendingHides_.insert(c.tpl.id);
}

void DialogSurface::ApplyPendingHides() {
  std::set<int> ids;
  ids.swap(pendingHides_);
  for (int id : ids) {
    QWidget* w = Made(id);
    if (!w || model_.At(id).visible) continue;
    w->setVisible(false);
    ShownChanged(model_.At(id));
  }
}

void DialogSurface::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (background_.isNull()) return;
  const qreal ratio = devicePixelRatioF();
  const int bandHeight = std::max(1, qRound(background_.deviceIndependentSize().height()));
  if (backdrop_.isNull() || backdrop_.devicePixelRatio() != ratio ||
      backdrop_.deviceIndependentSize().width() < width()) {
    // One band of the pattern as wide as the surface, made on the first
    // paint; every paint copies the exposed part from it, band by band.
    backdrop_ = TiledBackground(background_, QSize(width(), bandHeight), ratio);
  }
  QPainter painter(this);
  for (const QRect& r : event->region()) {
    for (int top = r.top() - r.top() % bandHeight; top <= r.bottom(); top += bandHeight) {
      const QRect part = r & QRect(r.left(), top, r.width(), bandHeight);
      painter.drawPixmap(part, backdrop_,
                         QRectF(part.left() * ratio, (part.top() - top) * ratio,
                                part.width() * ratio, part.height() * ratio));
    }
  }
}

void DialogSurface::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (everShown_) return;
  everShown_ = true;
  for (const Control& c : model_.Controls())
    if (c.visible && !Made(c.tpl.id)) Make(c);
}

void DialogSurface::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange && !widgets_.empty()) {
    units_ = DialogUnits::ForFont(font());
    Place();
  }
}

}  // namespace pel
