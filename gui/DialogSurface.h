#pragma once
// Renders one pel::Dialog: a widget per control of its template, placed in
// dialog units and made when the control is first shown, mirroring every
// change of the model. User input goes into the
// model first; then a signal tells the owner, which calls the core's handler.
// No behaviour of the tool lives here.

#include <QPixmap>
#include <QWidget>
#include <map>
#include <set>
#include <vector>

#include "DialogUnits.h"
#include "ui/Dialog.h"

namespace pel {

class DialogSurface : public QWidget, public DialogObserver {
  Q_OBJECT

 public:
  explicit DialogSurface(Dialog& model, QWidget* parent = nullptr);
  ~DialogSurface() override;

  // A pattern tiled from the top-left corner behind the transparent controls,
  // and the colour of the static texts and check boxes drawn over it.
  void SetBackground(const QPixmap& tile, const QColor& staticText);
  // The control's widget, made now if the control has never been shown.
  QWidget* Widget(int id);
  const DialogUnits& Units() const { return units_; }
  Dialog& Model() { return model_; }

  void OnDialogChanged(int id, Change what) override;

 signals:
  void clicked(int id);           // a push button
  void selectionChanged(int id);  // the tab strip or a list, by the user
  void edited(int id);            // the text of an entry, typed by the user
  void titleChanged();
  void menuChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* Made(int id) const;  // the widget, or null while it is not made
  QWidget* Make(const Control& c);
  QWidget* Create(const Control& c);
  void TakeTemplatePlace(const Control& c, QWidget* w);
  QRect PlaceOf(const Control& c) const;
  void PlaceWidget(const Control& c, QWidget* w);
  // Whether the control shows something now: made, not hidden, and for a
  // static text, not empty.
  bool ShowsNow(const Control& c) const;
  // The control came into view or went out of it: the texts beneath it reach
  // as far as it now lets them.
  void ShownChanged(const Control& c);
  void Place();
  void Sync(const Control& c, Change what);
  void SyncVisible(const Control& c, QWidget* w);
  void ApplyPendingHides();

  Dialog& model_;
  DialogUnits units_;
  QPixmap background_;  // the tile
  QPixmap backdrop_;    // a band of tiles as wide as the surface, made on the first paint
  QColor staticText_;
  std::map<int, QWidget*> widgets_;
  // For each control, the static texts before it whose boxes it overlaps.
  std::map<int, std::vector<int>> beneath_;
  bool everShown_ = false;
  bool updating_ = false;  // set while the view copies the model into a widget
  // Static controls the model hid in this turn of the event loop; a show
  // before the turn is over leaves them as they were, unpainted.
  std::set<int> pendingHides_;
};

}  // namespace pel
